// Fuzz target: the reader with every hook installed. The first input byte
// picks the settings (bit 0: Mf_skipLeading, bit 1: Mf_joinSysex, bit 4:
// Mf_keepRunningStatus); the rest is the file. Every hook reads every data byte it is handed, so that a
// pointer or length that is off shows under AddressSanitizer, and checks the
// ranges that the header promises; the data of a meta-event, an escape or an
// unjoined sysex must be the input bytes that their length announces.
// Each input is read twice: a failed read leaves by an exception, and the
// second read must make exactly the same hook calls as the first. After a
// complete read, the input cut one byte short of what it consumed must fail:
// the reader takes no byte that it does not need.
#include "midi_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace {

struct ReadFailed {};

const std::uint8_t *g_input = nullptr;
std::size_t g_size = 0;
std::size_t g_position = 0;
bool g_ended = false;
bool g_complete = false;  // the last read returned from mf_readFile
std::uint64_t g_digest = 0;

void require(bool holds) {
    if (!holds) std::abort();
}

// Folds a value into the digest of this read's hook calls (FNV-1a).
void mix(std::uint64_t value) {
    g_digest = (g_digest ^ value) * 0x100000001b3u;
}

void mixByte(int value) {
    require(value >= 0 && value <= 255);
    mix(static_cast<std::uint64_t>(value));
}

void mixChannel(int channel) {
    require(channel >= 0 && channel <= 15);
    mix(static_cast<std::uint64_t>(channel));
}

// Reads every byte of an event's data.
void mixData(int length, const unsigned char *data) {
    require(length >= 0);
    require(length == 0 || data != nullptr);
    mix(static_cast<std::uint64_t>(length));
    for (int i = 0; i < length; ++i) mix(data[i]);
}

// The data of a meta-event, escape or unjoined sysex must be the bytes just
// consumed, and in front of them must stand the event's status byte, its type
// (for a meta-event) and a length that reads as their count (or as a negative
// number, which collects nothing). The length's first byte is not known, so
// every split of the bytes in front is tried.
void requireFramed(int status, int type, int length, const unsigned char *data) {
    require(length >= 0 && static_cast<std::size_t>(length) <= g_position);
    const std::size_t start = g_position - static_cast<std::size_t>(length);
    for (int i = 0; i < length; ++i) require(data[i] == g_input[start + static_cast<std::size_t>(i)]);
    const std::size_t head = type < 0 ? 1 : 2;
    std::uint32_t value = 0;
    for (std::size_t size = 1; size <= start; ++size) {
        const unsigned char byte = g_input[start - size];
        const bool continues = (byte & 0x80) != 0;
        require(size == 1 ? !continues : continues);  // else no split is left to try
        const std::size_t shift = 7 * (size - 1);
        if (shift < 32) value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        const bool lengthMatches = value == static_cast<std::uint32_t>(length) ||
                                   (length == 0 && value >= 0x80000000u);
        if (lengthMatches && start - size >= head && g_input[start - size - head] == status &&
            (type < 0 || g_input[start - size - 1] == type))
            return;
    }
    require(false);
}

// The 32-bit time is the low half of the 64-bit one.
void mixState() {
    require(static_cast<std::uint32_t>(Mf_currentTime) == static_cast<std::uint32_t>(Mf_currentTime64));
    mix(static_cast<std::uint64_t>(Mf_currentTime64));
    mix(static_cast<std::uint32_t>(Mf_bytesLeft));
}

int nextByte() {
    require(!g_ended);  // no call after the end has been reported
    if (g_position == g_size) {
        g_ended = true;
        return -1;
    }
    return g_input[g_position++];
}

void onError(const char *message) {
    require(message != nullptr);
    for (const char *c = message; *c != '\0'; ++c) mix(static_cast<unsigned char>(*c));
    throw ReadFailed{};
}

void onHeader(int format, int trackCount, int division) {
    require(format >= 0 && format <= 0xFFFF);
    require(trackCount >= 0 && trackCount <= 0xFFFF);
    require(division >= 0 && division <= 0xFFFF);
    mix(static_cast<std::uint64_t>(format));
    mix(static_cast<std::uint64_t>(trackCount));
    mix(static_cast<std::uint64_t>(division));
}

void onTrackStart() {
    require(Mf_currentTime64 == 0);
    mixState();
}

void onTrackEnd() {
    require(Mf_bytesLeft <= 0);
    mixState();
}

void onThreeBytes(int channel, int first, int second) {
    mixState();
    mixChannel(channel);
    mixByte(first);
    mixByte(second);
}

void onTwoBytes(int channel, int value) {
    mixState();
    mixChannel(channel);
    mixByte(value);
}

void onSysex(int length, const unsigned char *data) {
    require(length >= 1 && data != nullptr && data[0] == 0xF0);
    // A joined message comes from several packets; alone it is one.
    if (!Mf_joinSysex) requireFramed(0xF0, -1, length - 1, data + 1);
    mixState();
    mixData(length, data);
}

void onEscape(int length, const unsigned char *data) {
    requireFramed(0xF7, -1, length, data);
    mixState();
    mixData(length, data);
}

void onMeta(int type, int length, const unsigned char *data) {
    requireFramed(0xFF, type, length, data);
    mixByte(type);
    mixState();
    mixData(length, data);
}

void onText(int type, int length, const unsigned char *data) {
    require(type >= 0x01 && type <= 0x0F);
    onMeta(type, length, data);
}

void onSequencerSpecific(int length, const unsigned char *data) { onMeta(0x7F, length, data); }

void onSequenceNumber(int number) {
    require(number >= 0 && number <= 0xFFFF);
    mixState();
    mix(static_cast<std::uint64_t>(number));
}

void onEndOfTrack() { mixState(); }

void onTempo(int microseconds) {
    require(microseconds >= 0 && microseconds <= 0xFFFFFF);
    mixState();
    mix(static_cast<std::uint64_t>(microseconds));
}

void onSmpteOffset(int hours, int minutes, int seconds, int frames, int fractions) {
    mixState();
    for (int value : {hours, minutes, seconds, frames, fractions}) mixByte(value);
}

void onTimeSignature(int numerator, int denominator, int clocks, int thirtySeconds) {
    mixState();
    for (int value : {numerator, denominator, clocks, thirtySeconds}) mixByte(value);
}

void onKeySignature(int sharpsFlats, int minor) {
    mixState();
    mixByte(sharpsFlats);
    mixByte(minor);
}

void installEveryHook() {
    Mf_getc = nextByte;
    Mf_onError = onError;
    Mf_onHeader = onHeader;
    Mf_onTrackStart = onTrackStart;
    Mf_onTrackEnd = onTrackEnd;
    Mf_onNoteOff = onThreeBytes;
    Mf_onNoteOn = onThreeBytes;
    Mf_onKeyPressure = onThreeBytes;
    Mf_onController = onThreeBytes;
    Mf_onProgram = onTwoBytes;
    Mf_onChannelPressure = onTwoBytes;
    Mf_onPitchBend = onThreeBytes;
    Mf_onSysex = onSysex;
    Mf_onEscape = onEscape;
    Mf_onSequenceNumber = onSequenceNumber;
    Mf_onText = onText;
    Mf_onEndOfTrack = onEndOfTrack;
    Mf_onTempo = onTempo;
    Mf_onSmpteOffset = onSmpteOffset;
    Mf_onTimeSignature = onTimeSignature;
    Mf_onKeySignature = onKeySignature;
    Mf_onSequencerSpecific = onSequencerSpecific;
    Mf_onOtherMeta = onMeta;
}

// One read of the file; returns the digest of every hook call, of the way the
// read ended and of the number of bytes consumed.
std::uint64_t readOnce(const std::uint8_t *file, std::size_t size) {
    g_input = file;
    g_size = size;
    g_position = 0;
    g_ended = false;
    g_digest = 0xcbf29ce484222325u;
    try {
        mf_readFile();
        g_complete = true;
    } catch (const ReadFailed &) {
        g_complete = false;
    }
    mix(g_complete);
    mix(g_position);
    return g_digest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    Mf_skipLeading = data[0] & 0x01;
    Mf_joinSysex = (data[0] >> 1) & 0x01;
    Mf_keepRunningStatus = (data[0] >> 4) & 0x01;
    installEveryHook();
    const std::uint64_t first = readOnce(data + 1, size - 1);
    const bool complete = g_complete;
    const std::size_t consumed = g_position;
    require(readOnce(data + 1, size - 1) == first);
    if (complete) {
        readOnce(data + 1, consumed - 1);
        require(!g_complete);
    }
    return 0;
}
