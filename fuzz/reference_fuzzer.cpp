// Fuzz target: the reader against the plain reference reading of the same
// rules (reference_reader.cpp). Both must make the same hook calls, Mf_getc
// and Mf_onError included, in the same order, with the same arguments and
// data, each seeing the same Mf_bytesLeft and Mf_currentTime.
// The first input byte picks the settings: bit 0 Mf_skipLeading, bit 1
// Mf_joinSysex (as for read_file, whose seeds this target shares), bit 2 the
// command's hooks alone (Mf_onText) instead of every hook, bit 3 a chunk
// count just above its lowest value when the read starts, as a read after
// one that ran far past its chunk finds it. The rest is the file, read with
// Mf_keepRunningStatus 0 and then 1 (read_file's bit 4 for it is ignored).
#include "hook_trace.h"
#include "midi_reader.h"
#include "reference_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ReadFailed {};

const std::uint8_t *g_input = nullptr;
std::size_t g_size = 0;
std::size_t g_position = 0;
HookTrace g_trace;

void record(Hook hook, std::vector<int> arguments = {}, std::string data = {}) {
    g_trace.push_back(HookCall{hook, Mf_bytesLeft, Mf_currentTime, Mf_currentTime64, std::move(arguments),
                               std::move(data)});
}

std::string bytes(int length, const unsigned char *data) {
    if (length <= 0) return {};
    return std::string(reinterpret_cast<const char *>(data), static_cast<std::size_t>(length));
}

int nextByte() {
    const int c = g_position < g_size ? g_input[g_position++] : -1;
    record(Hook::getc, {c});
    return c;
}

void onError(const char *message) {
    record(Hook::error, {}, message);
    throw ReadFailed{};
}

void onHeader(int format, int tracks, int division) { record(Hook::header, {format, tracks, division}); }
void onTrackStart() { record(Hook::trackStart); }
void onTrackEnd() { record(Hook::trackEnd); }
void onNoteOff(int c, int a, int b) { record(Hook::noteOff, {c, a, b}); }
void onNoteOn(int c, int a, int b) { record(Hook::noteOn, {c, a, b}); }
void onKeyPressure(int c, int a, int b) { record(Hook::keyPressure, {c, a, b}); }
void onController(int c, int a, int b) { record(Hook::controller, {c, a, b}); }
void onProgram(int c, int a) { record(Hook::program, {c, a}); }
void onChannelPressure(int c, int a) { record(Hook::channelPressure, {c, a}); }
void onPitchBend(int c, int a, int b) { record(Hook::pitchBend, {c, a, b}); }
void onSysex(int length, const unsigned char *data) {
    record(Hook::sysex, {length}, bytes(length, data));
}
void onEscape(int length, const unsigned char *data) {
    record(Hook::escape, {length}, bytes(length, data));
}
void onSequenceNumber(int number) { record(Hook::sequenceNumber, {number}); }
void onText(int type, int length, const unsigned char *data) {
    record(Hook::text, {type, length}, bytes(length, data));
}
void onEndOfTrack() { record(Hook::endOfTrack); }
void onTempo(int tempo) { record(Hook::tempo, {tempo}); }
void onSmpteOffset(int h, int m, int s, int f, int ff) { record(Hook::smpteOffset, {h, m, s, f, ff}); }
void onTimeSignature(int n, int d, int c, int b) { record(Hook::timeSignature, {n, d, c, b}); }
void onKeySignature(int s, int m) { record(Hook::keySignature, {s, m}); }
void onSequencerSpecific(int length, const unsigned char *data) {
    record(Hook::sequencerSpecific, {length}, bytes(length, data));
}
void onOtherMeta(int type, int length, const unsigned char *data) {
    record(Hook::otherMeta, {type, length}, bytes(length, data));
}

void installHooks(HookSet set) {
    const bool every = set == HookSet::every;
    Mf_getc = nextByte;
    Mf_onError = onError;
    Mf_onText = onText;
    Mf_onHeader = every ? onHeader : nullptr;
    Mf_onTrackStart = every ? onTrackStart : nullptr;
    Mf_onTrackEnd = every ? onTrackEnd : nullptr;
    Mf_onNoteOff = every ? onNoteOff : nullptr;
    Mf_onNoteOn = every ? onNoteOn : nullptr;
    Mf_onKeyPressure = every ? onKeyPressure : nullptr;
    Mf_onController = every ? onController : nullptr;
    Mf_onProgram = every ? onProgram : nullptr;
    Mf_onChannelPressure = every ? onChannelPressure : nullptr;
    Mf_onPitchBend = every ? onPitchBend : nullptr;
    Mf_onSysex = every ? onSysex : nullptr;
    Mf_onEscape = every ? onEscape : nullptr;
    Mf_onSequenceNumber = every ? onSequenceNumber : nullptr;
    Mf_onEndOfTrack = every ? onEndOfTrack : nullptr;
    Mf_onTempo = every ? onTempo : nullptr;
    Mf_onSmpteOffset = every ? onSmpteOffset : nullptr;
    Mf_onTimeSignature = every ? onTimeSignature : nullptr;
    Mf_onKeySignature = every ? onKeySignature : nullptr;
    Mf_onSequencerSpecific = every ? onSequencerSpecific : nullptr;
    Mf_onOtherMeta = every ? onOtherMeta : nullptr;
}

void printCall(const char *who, std::size_t index, const HookTrace &trace) {
    if (index >= trace.size()) {
        std::fprintf(stderr, "  %-9s #%zu: (no call)\n", who, index);
        return;
    }
    const HookCall &call = trace[index];
    std::fprintf(stderr, "  %-9s #%zu: hook %d, bytesLeft %ld, time %ld, time64 %lld, arguments", who,
                 index, static_cast<int>(call.hook), static_cast<long>(call.bytesLeft),
                 static_cast<long>(call.currentTime), static_cast<long long>(call.currentTime64));
    for (int argument : call.arguments) std::fprintf(stderr, " %d", argument);
    std::fprintf(stderr, ", data (%zu bytes)", call.data.size());
    for (std::size_t i = 0; i < call.data.size() && i < 32; ++i)
        std::fprintf(stderr, " %02x", static_cast<unsigned char>(call.data[i]));
    std::fprintf(stderr, "\n");
}

// Shows the first call where the two disagree, and the one before it.
[[noreturn]] void disagree(const HookTrace &expected, const HookTrace &actual) {
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first]) ++first;
    std::fprintf(stderr, "reader and reference disagree at hook call %zu (hook numbers as in hook_trace.h)\n",
                 first);
    if (first > 0) {
        printCall("both", first - 1, expected);
    }
    printCall("reference", first, expected);
    printCall("reader", first, actual);
    std::abort();
}

// One comparison of the reader with the reference on `input`.
void compare(const ReferenceInput &input) {
    const HookTrace expected = referenceRead(input);

    Mf_skipLeading = input.skipLeading;
    Mf_joinSysex = input.joinSysex;
    Mf_keepRunningStatus = input.keepRunningStatus;
    Mf_bytesLeft = input.bytesLeft;
    Mf_currentTime = input.currentTime;
    Mf_currentTime64 = input.currentTime64;
    installHooks(input.hooks);
    g_input = input.bytes;
    g_size = input.size;
    g_position = 0;
    g_trace.clear();
    try {
        mf_readFile();
    } catch (const ReadFailed &) {
    }
    if (g_trace != expected) disagree(expected, g_trace);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    for (const bool keep : {false, true}) {
        compare(ReferenceInput{
            data + 1,
            size - 1,
            (data[0] & 0x01) != 0,
            (data[0] & 0x02) != 0,
            keep,
            (data[0] & 0x04) != 0 ? HookSet::textOnly : HookSet::every,
            (data[0] & 0x08) != 0 ? INT32_MIN + 2 : 0,
            0,
            0,
        });
    }
    return 0;
}
