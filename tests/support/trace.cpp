/*
 * Feeds the MIDI reader from memory and turns its hook calls into a text log. useInput sets the
 * bytes and points Mf_getc at them, installRecorder sets hooks that append lines through line(),
 * and readTrace combines both, runs mf_readFile and adds the closing line. Input, position and log
 * are shared globals, as are the reader's hooks, so only one read can be under way at a time.
 * resetReader has to come first, since it clears the hooks, the byte source and the settings.
 */
#include "trace.h"

#include "midi_reader.h"

#include <cstdio>

namespace {

Bytes g_input;
// Index of the next byte, and so also the count of bytes handed out, which the traces show as
// off=.
std::size_t g_position = 0;
bool g_endSeen = false;
std::string g_log;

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

void line(const std::string &what) {
    g_log += "off=" + std::to_string(g_position) + " t=" + std::to_string(Mf_currentTime);
    // The wide time appears only once the two differ: a delta of 1 after 2147483647 gives
    // t=-2147483648 t64=2147483648, while ordinary traces stay short.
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
    Mf_getc = nullptr;
    Mf_onError = nullptr;
    Mf_onHeader = nullptr;
    Mf_onTrackStart = nullptr;
    Mf_onTrackEnd = nullptr;
    Mf_onNoteOff = nullptr;
    Mf_onNoteOn = nullptr;
    Mf_onKeyPressure = nullptr;
    Mf_onController = nullptr;
    Mf_onProgram = nullptr;
    Mf_onChannelPressure = nullptr;
    Mf_onPitchBend = nullptr;
    Mf_onSysex = nullptr;
    Mf_onEscape = nullptr;
    Mf_onSequenceNumber = nullptr;
    Mf_onText = nullptr;
    Mf_onEndOfTrack = nullptr;
    Mf_onTempo = nullptr;
    Mf_onSmpteOffset = nullptr;
    Mf_onTimeSignature = nullptr;
    Mf_onKeySignature = nullptr;
    Mf_onSequencerSpecific = nullptr;
    Mf_onOtherMeta = nullptr;
    Mf_skipLeading = 0;
    Mf_joinSysex = 0;
    Mf_keepRunningStatus = 0;
    // A read starts from whatever the last one left, and traces show the time.
    Mf_currentTime = 0;
    Mf_currentTime64 = 0;
    Mf_bytesLeft = 0;
}

void useInput(const Bytes &input) {
    // A copy, so the caller's vector need not outlive the read.
    g_input = input;
    g_position = 0;
    // Without this, the first end of a new input would be logged as a repeated call if an earlier
    // input had been read to its end.
    g_endSeen = false;
    Mf_getc = memoryGetc;
}

std::size_t bytesRead() { return g_position; }

void installRecorder() {
    // The throw unwinds out of the reader in the middle of its work; in readTrace, failureText
    // catches it.
    Mf_onError = [](const char *text) { throw ReadFailed{text}; };
    Mf_onHeader = [](int f, int n, int d) { line("header" + ints({f, n, d})); };
    Mf_onTrackStart = [] { line("track_start left=" + std::to_string(Mf_bytesLeft)); };
    // The count left need not be 0 here: an event that runs past its chunk makes it negative, as
    // in left=-6.
    Mf_onTrackEnd = [] { line("track_end left=" + std::to_string(Mf_bytesLeft)); };
    Mf_onNoteOff = [](int c, int k, int v) { line("note_off" + ints({c, k, v})); };
    Mf_onNoteOn = [](int c, int k, int v) { line("note_on" + ints({c, k, v})); };
    Mf_onKeyPressure = [](int c, int k, int p) { line("key_pressure" + ints({c, k, p})); };
    Mf_onController = [](int c, int n, int v) { line("controller" + ints({c, n, v})); };
    Mf_onProgram = [](int c, int p) { line("program" + ints({c, p})); };
    Mf_onChannelPressure = [](int c, int p) { line("channel_pressure" + ints({c, p})); };
    Mf_onPitchBend = [](int c, int lo, int hi) { line("pitch_bend" + ints({c, lo, hi})); };
    Mf_onSysex = [](int n, const unsigned char *d) { line("sysex" + hexData(n, d)); };
    Mf_onEscape = [](int n, const unsigned char *d) { line("escape" + hexData(n, d)); };
    Mf_onSequenceNumber = [](int n) { line("sequence_number" + ints({n})); };
    // The type is printed in decimal, so type 0x0F shows as "text 15"; quoted then adds the length
    // and the letters.
    Mf_onText = [](int type, int n, const unsigned char *d) {
        line("text " + std::to_string(type) + quoted(n, d));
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

std::string readTrace(const Bytes &input, int joinSysex, int skipLeading, int keepRunningStatus) {
    // The reset precedes the settings and the byte source because it would wipe them. The log is
    // cleared separately, as resetReader does not touch it.
    resetReader();
    installRecorder();
    Mf_joinSysex = joinSysex;
    Mf_skipLeading = skipLeading;
    Mf_keepRunningStatus = keepRunningStatus;
    useInput(input);
    g_log.clear();
    const std::string failure = failureText(mf_readFile);
    // A call at the end of the input does not move the position, so a read cut short after 25
    // bytes closes with "off=25 fail" and the text.
    g_log += "off=" + std::to_string(g_position) +
             (failure.empty() ? " done\n" : " fail " + failure + "\n");
    return g_log;
}
