#include "trace.h"

#include "channel_skip.h"
#include "midi_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

const BlockSizes kPerByte{"per_byte", {}};
const std::vector<BlockSizes> kBlockSizes{
    {"blocks_of_1", {1}},
    {"blocks_of_2", {2}},
    {"blocks_of_3", {3}},
    {"blocks_of_7", {7}},
    {"blocks_of_5_1_3_8_2_13", {5, 1, 3, 8, 2, 13}},
    {"whole_input", {SIZE_MAX}},
};

namespace {

Bytes g_input;
std::size_t g_position = 0;  // bytes handed out
bool g_endSeen = false;
std::string g_log;
std::vector<std::size_t> g_sizes;
std::size_t g_blocks = 0;
std::unique_ptr<unsigned char[]> g_block;
bool g_channelsOnText = false;  // the text hook installs the channel hooks

int memoryGetc() {
    if (g_position >= g_input.size()) {
        // The first call at the end just returns -1. A further one leaves a line in the log, so a
        // reader that goes on asking no longer gives the expected trace.
        if (g_endSeen) g_log += "byte source called again after the end\n";
        g_endSeen = true;
        return -1;
    }
    // The unsigned byte widens to 0 to 255, so a data byte 0xFF stays distinct from the end value
    // -1.
    return g_input[g_position++];
}

std::size_t memoryBlock(const unsigned char **block) {
    g_block.reset();
    if (Mf_blockUnread != 0) g_log += "block source called with bytes unread\n";
    if (g_position >= g_input.size()) {
        if (g_endSeen) g_log += "block source called again after the end\n";
        g_endSeen = true;
        return 0;
    }
    const std::size_t size = std::min(g_sizes[g_blocks++ % g_sizes.size()], g_input.size() - g_position);
    g_block = std::make_unique<unsigned char[]>(size);
    std::copy_n(g_input.begin() + static_cast<std::ptrdiff_t>(g_position), size, g_block.get());
    g_position += size;
    *block = g_block.get();
    return size;
}

void line(const std::string &what) {
    g_log += "off=" + std::to_string(bytesRead()) + " t=" + std::to_string(Mf_currentTime);
    if (Mf_currentTime64 != Mf_currentTime) g_log += " t64=" + std::to_string(Mf_currentTime64);
    g_log += " " + what + "\n";
}

// Each number brings its own leading space, so callers append the result straight to a word:
// "header" and {1, 1, 96} give "header 1 1 96".
std::string ints(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += " " + std::to_string(v);
    return out;
}

std::string hexData(int length, const unsigned char *data) {
    std::string out = " " + std::to_string(length);
    // Holds a space, two hex digits and the terminator, exactly the four characters that one byte
    // needs.
    char two[4];
    for (int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, " %02x", data[i]);
        out += two;
    }
    return out;
}

std::string quoted(int length, const unsigned char *data) {
    std::string out = " " + std::to_string(length) + " \"";
    char escape[8];
    for (int i = 0; i < length; ++i) {
        const unsigned char c = data[i];
        // The quote and the backslash are escaped along with the unprintable bytes, so the text
        // cannot be mistaken for its closing quote or for an escape. The bytes 62 00 give 2
        // "b\x00".
        if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
    }
    return out + "\"";
}

}  // namespace

void resetReader() {
#define MF_HOOK(name, type) name = nullptr;
#include "hook_list.h"
#undef MF_HOOK
    Mf_skipLeading = 0;
    Mf_joinSysex = 0;
    Mf_keepRunningStatus = 0;
    // A read starts from whatever the last one left, and traces show the time.
    Mf_currentTime = 0;
    Mf_currentTime64 = 0;
    Mf_bytesLeft = 0;
    Mf_blockUnread = 0;
}

void useInput(const Bytes &input, const BlockSizes &how) {
    g_input = input;
    g_position = 0;
    g_endSeen = false;
    g_sizes = how.sizes;
    g_blocks = 0;
    g_block.reset();
    Mf_getc = nullptr;
    Mf_getBlock = nullptr;
    if (g_sizes.empty()) {
        Mf_getc = memoryGetc;
    } else {
        Mf_getBlock = memoryBlock;
    }
}

std::size_t bytesRead() { return g_sizes.empty() ? g_position : g_position - Mf_blockUnread; }

std::size_t blocksHandedOut() { return g_blocks; }

void installChannelRecorder() {
    Mf_onNoteOff = [](int c, int k, int v) { line("note_off" + ints({c, k, v})); };
    Mf_onNoteOn = [](int c, int k, int v) { line("note_on" + ints({c, k, v})); };
    Mf_onKeyPressure = [](int c, int k, int p) { line("key_pressure" + ints({c, k, p})); };
    Mf_onController = [](int c, int n, int v) { line("controller" + ints({c, n, v})); };
    Mf_onProgram = [](int c, int p) { line("program" + ints({c, p})); };
    Mf_onChannelPressure = [](int c, int p) { line("channel_pressure" + ints({c, p})); };
    Mf_onPitchBend = [](int c, int lo, int hi) { line("pitch_bend" + ints({c, lo, hi})); };
}

void installRecorder() {
    Mf_onError = [](const char *text) { throw ReadFailed{text}; };
    Mf_onHeader = [](int f, int n, int d) { line("header" + ints({f, n, d})); };
    Mf_onTrackStart = [] { line("track_start left=" + std::to_string(Mf_bytesLeft)); };
    Mf_onTrackEnd = [] { line("track_end left=" + std::to_string(Mf_bytesLeft)); };
    installChannelRecorder();
    Mf_onSysex = [](int n, const unsigned char *d) { line("sysex" + hexData(n, d)); };
    Mf_onEscape = [](int n, const unsigned char *d) { line("escape" + hexData(n, d)); };
    Mf_onSequenceNumber = [](int n) { line("sequence_number" + ints({n})); };
    Mf_onText = [](int type, int n, const unsigned char *d) {
        line("text " + std::to_string(type) + quoted(n, d));
        if (g_channelsOnText) installChannelRecorder();
    };
    Mf_onEndOfTrack = [] { line("end_of_track"); };
    Mf_onTempo = [](int t) { line("tempo" + ints({t})); };
    Mf_onSmpteOffset = [](int h, int m, int s, int f, int ff) {
        line("smpte" + ints({h, m, s, f, ff}));
    };
    Mf_onTimeSignature = [](int n, int d, int c, int b) { line("time_signature" + ints({n, d, c, b})); };
    Mf_onKeySignature = [](int sf, int mi) { line("key_signature" + ints({sf, mi})); };
    Mf_onSequencerSpecific = [](int n, const unsigned char *d) { line("sequencer" + hexData(n, d)); };
    Mf_onOtherMeta = [](int type, int n, const unsigned char *d) {
        line("meta " + std::to_string(type) + hexData(n, d));
    };
}

void useSkipPath(const std::string &name) {
#if defined(_WIN32)
    _putenv_s("MF_READER_SKIP", name.c_str());
#else
    setenv("MF_READER_SKIP", name.c_str(), 1);
#endif
}

const std::vector<std::string> &skipPaths() {
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> found{"off"};
        for (const char *name : {"portable", "sse2", "avx2", "neon"}) {
            useSkipPath(name);
            if (std::strcmp(mf_skipFillName(mf_chooseSkipFill()), name) == 0) found.emplace_back(name);
        }
        useSkipPath("");
        return found;
    }();
    return paths;
}

void emptyChannelHooks() {
    Mf_onNoteOff = nullptr;
    Mf_onNoteOn = nullptr;
    Mf_onKeyPressure = nullptr;
    Mf_onController = nullptr;
    Mf_onProgram = nullptr;
    Mf_onChannelPressure = nullptr;
    Mf_onPitchBend = nullptr;
}

std::string failureText(const std::function<void()> &action) {
    // Kept so that the caller's own error hook is back in place after the action, whether it
    // returned or ended in ReadFailed.
    const auto hook = Mf_onError;
    Mf_onError = [](const char *text) { throw ReadFailed{text}; };
    std::string text;
    try {
        action();
    } catch (const ReadFailed &failure) {
        text = failure.text;
    }
    Mf_onError = hook;
    return text;
}

std::string readTrace(const Bytes &input, int joinSysex, int skipLeading, int keepRunningStatus,
                      const BlockSizes &how, Channels channels) {
    resetReader();
    installRecorder();
    if (channels != Channels::every) emptyChannelHooks();
    g_channelsOnText = channels == Channels::fromText;
    Mf_joinSysex = joinSysex;
    Mf_skipLeading = skipLeading;
    Mf_keepRunningStatus = keepRunningStatus;
    useInput(input, how);
    g_log.clear();
    const std::string failure = failureText(mf_readFile);
    g_log += "off=" + std::to_string(bytesRead()) +
             (failure.empty() ? " done\n" : " fail " + failure + "\n");
    g_channelsOnText = false;
    return g_log;
}
