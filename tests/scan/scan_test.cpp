// The midiscan command, end to end through the built binary.
#include "case_name.h"
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Standard error is a text stream: on Windows its lines end in CR LF.
#if defined(_WIN32)
constexpr const char *kErrEnd = "\r\n";
#else
constexpr const char *kErrEnd = "\n";
#endif
// A Shift JIS sequence cut short decodes as U+FFFD, on Windows too (whose
// own conversion would put the code page's default character, U+30FB).
constexpr const char *kCutShortInShiftJis = "\xEF\xBF\xBD";

Bytes file(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes out = mthd(format, static_cast<int>(tracks.size()), division);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack());
    return out;
}

// One row: a file's bytes, the options, and what comes out. Each row runs on
// a named file (labelled "f.mid" through a relative path) and through
// standard input (labelled "-"); `out` is written with "F" for the label.
struct ScanCase {
    const char *name;
    Bytes input;
    std::vector<std::string> args;
    std::string out;
    int status = 0;
    std::string err = "";  // the message after "midiscan: LABEL: "
};

// A label as TSV and JSON write it: Windows paths hold backslashes.
std::string escaped(const std::string &label) {
    std::string out;
    for (char c : label) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

std::string withLabel(std::string text, const std::string &rawLabel) {
    const std::string label = escaped(rawLabel);
    for (std::size_t at = 0; (at = text.find("F\t", at)) != std::string::npos; at += label.size() + 1)
        if (at == 0 || text[at - 1] == '\n') text.replace(at, 1, label);
    for (std::size_t at = 0; (at = text.find("\"file\":\"F\"", at)) != std::string::npos; ++at)
        text.replace(at + 8, 1, label);
    return text;
}

class ScanFormatTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanFormatTest, NamedFileAndStandardInput) {
    const ScanCase &c = GetParam();
    const std::string path = writeScratchFile(std::string(c.name) + "/f.mid", str(c.input));
    for (bool fromStdin : {false, true}) {
        SCOPED_TRACE(fromStdin ? "standard input" : "named file");
        std::vector<std::string> args = c.args;
        if (!fromStdin) args.push_back(path);
        const std::string label = fromStdin ? "-" : path;
        const CommandResult result = runMidiscan(args, fromStdin ? path : "");
        EXPECT_EQ(withLabel(c.out, label), result.out);
        EXPECT_EQ(c.err.empty() ? "" : "midiscan: " + escaped(label) + ": " + c.err + kErrEnd, result.err);
        EXPECT_EQ(c.status, result.status);
    }
}

const Bytes kOneOfEach = file(1, 96, {text(0, 3, "Piano") + text(48, 5, "La") + text(48, 0x0F, "x")});

const ScanCase kFormatCases[] = {
    {"TsvRecords", kOneOfEach, {},
     "F\t0\t0\t0.000000\ttrack_name\tPiano\n"
     "F\t0\t48\t0.250000\tlyric\tLa\n"
     "F\t0\t96\t0.500000\tmeta_0f\tx\n"},
    {"TsvHeaderAndHex", file(1, 96, {text(0, 1, "Hi")}), {"--header", "--hex"},
     "file\ttrack\ttick\tseconds\ttype\ttext\thex\nF\t0\t0\t0.000000\ttext\tHi\t4869\n"},
    {"JsonRecords", kOneOfEach, {"--json", "--hex"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":3,\"kind\":\"track_name\","
     "\"text\":\"Piano\",\"encoding\":\"ASCII\",\"hex\":\"5069616e6f\"}\n"
     "{\"file\":\"F\",\"track\":0,\"tick\":48,\"seconds\":0.25,\"type\":5,\"kind\":\"lyric\","
     "\"text\":\"La\",\"encoding\":\"ASCII\",\"hex\":\"4c61\"}\n"
     "{\"file\":\"F\",\"track\":0,\"tick\":96,\"seconds\":0.5,\"type\":15,\"kind\":\"meta_0f\","
     "\"text\":\"x\",\"encoding\":\"ASCII\",\"hex\":\"78\"}\n"},
    {"TsvEscapesEveryControl",
     file(1, 96, {meta(0, 1, ascii("a\\b\tc\nd\re") + hex("1b 7f 00") + ascii("\xC2\x9B\xC3\xA9\""))}),
     {}, "F\t0\t0\t0.000000\ttext\ta\\\\b\\tc\\nd\\re\\x1b\\x7f\\x00\\u009bé\"\n"},
    {"JsonEscapesEveryControl",
     file(1, 96, {meta(0, 1, ascii("a\\b\"c\n") + hex("01 7f") + ascii("\xC2\x85\xE2\x99\xAA"))}),
     {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":1,\"kind\":\"text\","
     "\"text\":\"a\\\\b\\\"c\\n\\u0001\\u007f\\u0085\xE2\x99\xAA\",\"encoding\":\"UTF-8\"}\n"},
    {"TsvEscapesLayoutControls",
     file(1, 96, {text(0, 1, "a\xE2\x80\xAE" "b\xE2\x81\xA9" "c\xE2\x80\xA8" "d\xE2\x80\x8F" "e")}), {},
     "F\t0\t0\t0.000000\ttext\ta\\u202eb\\u2069c\\u2028d\xE2\x80\x8F" "e\n"},
    {"JsonEscapesLayoutControls",
     file(1, 96, {text(0, 1, "a\xE2\x80\xAA" "b\xE2\x81\xA6" "c\xE2\x80\xA9" "d")}), {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":1,\"kind\":\"text\","
     "\"text\":\"a\\u202ab\\u2066c\\u2029d\",\"encoding\":\"UTF-8\"}\n"},
    {"EmptyText", file(1, 96, {meta(0, 6, {})}), {}, "F\t0\t0\t0.000000\tmarker\t\n"},
    {"TypeFilterByNameNumberAndHex",
     file(1, 96, {text(0, 1, "one") + text(0, 3, "three") + text(0, 5, "five") + text(0, 10, "ten")}),
     {"-t", "track_name,5", "--type=0xa"},
     "F\t0\t0\t0.000000\ttrack_name\tthree\nF\t0\t0\t0.000000\tlyric\tfive\n"
     "F\t0\t0\t0.000000\tmeta_0a\tten\n"},
    // Seconds: each tempo applies from its own tick on; formats 0 and 1 take
    // the tempo events of every track, merged by tick, the later track's
    // last at one tick (here track 1's 2 s a quarter from 0 holds, then
    // track 0's 0.25 s from 100); with --strict, the first track's alone.
    {"TempoOfEveryTrack",
     file(1, 100, {tempo(0, 1000000) + text(100, 6, "a") + tempo(0, 250000) + text(100, 6, "b"),
                   tempo(0, 2000000) + text(200, 6, "c") + text(100, 6, "d")}),
     {},
     "F\t0\t100\t2.000000\tmarker\ta\nF\t0\t200\t2.250000\tmarker\tb\n"
     "F\t1\t200\t2.250000\tmarker\tc\nF\t1\t300\t2.500000\tmarker\td\n"},
    {"StrictTakesTheFirstTracksTempo",
     file(1, 100, {tempo(0, 1000000) + text(100, 6, "a") + tempo(0, 250000) + text(100, 6, "b"),
                   tempo(0, 2000000) + text(200, 6, "c") + text(100, 6, "d")}),
     {"--strict"},
     "F\t0\t100\t1.000000\tmarker\ta\nF\t0\t200\t1.250000\tmarker\tb\n"
     "F\t1\t200\t1.250000\tmarker\tc\nF\t1\t300\t1.500000\tmarker\td\n"},
    // A text is timed by tempo events read after it, in later tracks: track
    // 2's two at tick 25 (the later read holds), then track 1's at 50.
    {"TempoOfLaterTracksInTickOrder",
     file(0, 100, {text(200, 6, "a"), tempo(50, 1000000), tempo(25, 250000) + tempo(0, 2000000)}), {},
     "F\t0\t200\t2.125000\tmarker\ta\n"},
    // A later track's texts before, between, on and after the first track's
    // changes, each under the tempo in force at its tick.
    {"TextsAcrossTheChangesOfTheMap",
     file(1, 100, {text(50, 6, "a") + tempo(50, 1000000) + text(100, 6, "b") + tempo(100, 250000),
                   text(50, 6, "p") + text(100, 6, "q") + text(150, 6, "r") + text(50, 6, "s")}),
     {},
     "F\t0\t50\t0.250000\tmarker\ta\nF\t0\t200\t1.500000\tmarker\tb\n"
     "F\t1\t50\t0.250000\tmarker\tp\nF\t1\t150\t1.000000\tmarker\tq\n"
     "F\t1\t300\t2.500000\tmarker\tr\nF\t1\t350\t2.625000\tmarker\ts\n"},
    {"Format2HasATempoMapPerTrack",
     file(2, 100, {tempo(0, 1000000) + text(100, 6, "a"), text(100, 6, "b")}), {},
     "F\t0\t100\t1.000000\tmarker\ta\nF\t1\t100\t0.500000\tmarker\tb\n"},
    // No format but 0 and 1 has a conductor track.
    {"Format3HasATempoMapPerTrack",
     file(3, 100, {tempo(0, 1000000) + text(100, 6, "a"), text(100, 6, "b")}), {},
     "F\t0\t100\t1.000000\tmarker\ta\nF\t1\t100\t0.500000\tmarker\tb\n"},
    // Ticks are the sum of every delta in 64 bits: past 2^31, and past 2^32
    // between two texts (17 note-ons with the longest four-byte delta).
    {"TicksPast32Bits",
     [] {
         Bytes events = text(0, 1, "a") + hex("ff ff ff 7f 90 3c 40");
         for (int i = 1; i < 17; ++i) events = events + hex("ff ff ff 7f 3c 40");
         return file(1, 96, {events + text(0, 1, "b")});
     }(),
     {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":1,\"kind\":\"text\","
     "\"text\":\"a\",\"encoding\":\"ASCII\"}\n"
     "{\"file\":\"F\",\"track\":0,\"tick\":4563402735,\"seconds\":23767722.578125,\"type\":1,"
     "\"kind\":\"text\",\"text\":\"b\",\"encoding\":\"ASCII\"}\n"},
    // A five-byte delta above 0x7FFFFFFF reads as negative: a tick below 0
    // has no time, and a tempo event there applies from tick 0 on.
    {"NegativeTicks",
     file(1, 100, {text(0xFFFFFFFF, 6, "n") + tempo(0, 1000000) + text(1, 6, "z") + text(100, 6, "h")}), {},
     "F\t0\t-1\t\tmarker\tn\nF\t0\t0\t0.000000\tmarker\tz\nF\t0\t100\t1.000000\tmarker\th\n"},
    // A tempo event read after a later tick of its track takes its place in
    // the map, and the change after it moves with it: "d" is 0.5 s at the
    // default tempo to tick 100, 2 s at 1 s a quarter to 300, then 0.25 s.
    {"TempoEventBehindALaterOne",
     file(1, 100, {tempo(300, 250000) + tempo(0xFFFFFF38, 1000000) + text(0, 6, "b") + text(100, 6, "c"),
                   text(400, 6, "d")}),
     {},
     "F\t0\t100\t0.500000\tmarker\tb\nF\t0\t200\t1.500000\tmarker\tc\n"
     "F\t1\t400\t2.750000\tmarker\td\n"},
    // Running status across a meta-event, as players read it; --strict
    // ends it there.
    {"RunningStatusAcrossAMetaEvent",
     file(1, 96, {hex("00 90 3c 40") + text(0, 5, "a") + hex("10 3e 40") + text(0, 5, "b")}), {},
     "F\t0\t0\t0.000000\tlyric\ta\nF\t0\t16\t0.083333\tlyric\tb\n"},
    {"StrictEndsRunningStatusAtAMetaEvent",
     file(1, 96, {hex("00 90 3c 40") + text(0, 5, "a") + hex("10 3e 40") + text(0, 5, "b")}), {"--strict"},
     "F\t0\t0\t0.000000\tlyric\ta\n", 1, "unexpected byte: 0x3e"},
    {"RunningStatusNeedsAChannelStatus", file(1, 96, {text(0, 5, "a") + hex("10 3e 40")}), {},
     "F\t0\t0\t0.000000\tlyric\ta\n", 1, "unexpected running status"},
    // A short tempo event reads its missing bytes as 0: 0x0F0000 us.
    {"ShortTempoEvent", file(1, 96, {meta(0, 0x51, hex("0f")) + text(96, 1, "x")}), {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":96,\"seconds\":0.98304,\"type\":1,\"kind\":\"text\","
     "\"text\":\"x\",\"encoding\":\"ASCII\"}\n"},
    {"SmpteDivision", file(1, 0xE728, {tempo(0, 1) + text(100, 1, "x")}), {},  // -25 fps, 40 ticks
     "F\t0\t100\t0.100000\ttext\tx\n"},
    {"SmpteDropFrame", file(1, 0xE302, {text(5994, 1, "x")}), {}, "F\t0\t5994\t100.000000\ttext\tx\n"},
    {"DivisionZeroHasNoTime", file(1, 0, {text(7, 1, "x")}), {}, "F\t0\t7\t\ttext\tx\n"},
    {"NoTimeIsNullInJson", file(1, 0xE700, {text(7, 1, "x")}), {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":7,\"seconds\":null,\"type\":1,\"kind\":\"text\","
     "\"text\":\"x\",\"encoding\":\"ASCII\"}\n"},
    // Bytes ahead of the header (a RIFF RMID wrapper) are skipped.
    {"RiffWrapped", ascii("RIFF") + hex("20 00 00 00") + ascii("RMIDdata") + hex("14 00 00 00") +
                        file(0, 96, {text(0, 3, "wrapped")}),
     {}, "F\t0\t0\t0.000000\ttrack_name\twrapped\n"},
    // A malformed file keeps its events before the fault, in both kinds of
    // encoding: held (auto) and streamed.
    {"MalformedAuto", mthd(1, 1, 96) + mtrk(text(0, 3, "kept") + hex("00 f4")), {},
     "F\t0\t0\t0.000000\ttrack_name\tkept\n", 1, "unexpected byte: 0xf4"},
    {"MalformedStreamed", mthd(1, 2, 96) + mtrk(text(0, 3, "kept") + endOfTrack()), {"-e", "latin1"},
     "F\t0\t0\t0.000000\ttrack_name\tkept\n", 1, "EOF while expecting MTrk"},
    {"NotMidi", ascii("hello"), {}, "", 1, "not a MIDI file (no MThd header in its first 64 KiB)"},
    // The header tag is looked for within the first 64 KiB only.
    {"TagAtTheLastLeadingOffset", Bytes(65536, 0) + file(0, 96, {text(0, 3, "found")}), {},
     "F\t0\t0\t0.000000\ttrack_name\tfound\n"},
    {"TagPastTheLeadingBytes", Bytes(65537, 0) + file(0, 96, {text(0, 3, "lost")}), {}, "", 1,
     "not a MIDI file (no MThd header in its first 64 KiB)"},
    // Encodings: UTF-8 when every text is valid UTF-8, else the set that reads
    // best; an explicit set for all; invalid bytes as U+FFFD.
    {"Utf8", file(1, 96, {text(0, 5, "d\xC3\xA9j\xC3\xA0 vu")}), {}, "F\t0\t0\t0.000000\tlyric\tdéjà vu\n"},
    {"Windows1252", file(1, 96, {text(0, 3, "Caf\xE9 cr\xE8me, \x93quoted\x94")}), {},
     "F\t0\t0\t0.000000\ttrack_name\tCafé crème, “quoted”\n"},
    // Texts as people search them: NFC (a letter and its accents as one
    // character), whatever the set wrote; a leading byte-order mark dropped,
    // one inside a text kept.
    {"Utf8DecomposedComposed", file(1, 96, {text(0, 3, "Ngu\xCC\x9Bo\xCC\x9B\xCC\x80i")}), {},
     "F\t0\t0\t0.000000\ttrack_name\tNgười\n"},
    {"Windows1258MarksComposed", file(1, 96, {text(0, 3, "Ng\xFD\xF5\xCCi \xF5i")}), {"-e", "cp1258"},
     "F\t0\t0\t0.000000\ttrack_name\tNgười ơi\n"},
    // A set of many bytes a character, which the converter decodes: ED C4
    // is U+F929, whose NFC is U+6717.
    {"ShiftJisCompatibilityIdeograph", file(1, 96, {text(0, 3, "\xED\xC4")}), {"-e", "sjis"},
     "F\t0\t0\t0.000000\ttrack_name\t朗\n"},
    // The same syllables sung, which are joined a slice at a time.
    {"Windows1258MarksComposedInLyrics", file(1, 96, {text(0, 5, "Ng\xFD\xF5\xCCi ") + text(0, 5, "\xF5i")}),
     {"--lyrics", "-e", "cp1258"}, "Người ơi\n"},
    {"Utf8ByteOrderMarkDropped", file(1, 96, {text(0, 3, "\xEF\xBB\xBF" "Fr\xC3\xA8re") + text(0, 1, "\xEF\xBB\xBF" "plain")}),
     {}, "F\t0\t0\t0.000000\ttrack_name\tFrère\nF\t0\t0\t0.000000\ttext\tplain\n"},
    {"Utf8ByteOrderMarkNamed", file(1, 96, {text(0, 3, "\xEF\xBB\xBF" "a\xEF\xBB\xBF")}), {"-e", "utf-8"},
     "F\t0\t0\t0.000000\ttrack_name\ta\xEF\xBB\xBF\n"},
    // UTF-16 by its byte-order mark, in either byte order, beside ASCII texts.
    {"Utf16ByItsMark",
     file(1, 96, {text(0, 3, "Piano") + meta(0, 5, hex("ff fe 4b 00 e9 00 1f 04")) +
                  meta(0, 5, hex("fe ff 04 1f 00 21"))}),
     {"--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":3,\"kind\":\"track_name\","
     "\"text\":\"Piano\",\"encoding\":\"ASCII\"}\n"
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":5,\"kind\":\"lyric\","
     "\"text\":\"KéП\",\"encoding\":\"UTF-16\"}\n"
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":5,\"kind\":\"lyric\","
     "\"text\":\"П!\",\"encoding\":\"UTF-16\"}\n"},
#if !defined(_WIN32)
    // A stateful set reads a text of seven-bit bytes as other characters:
    // such a text is decoded, and named by its set rather than as ASCII.
    {"SevenBitStatefulSet", file(1, 96, {text(0, 3, "\x1b$BF|K\\\x1b(B")}), {"-e", "iso-2022-jp", "--json"},
     "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":0.0,\"type\":3,\"kind\":\"track_name\","
     "\"text\":\"日本\",\"encoding\":\"ISO-2022-JP\"}\n"},
#endif
    {"ExplicitLatin1IsLossless", file(1, 96, {text(0, 1, "\xC3\xA9\x80\xFF")}), {"-e", "latin1"},
     "F\t0\t0\t0.000000\ttext\tÃ©\\u0080ÿ\n"},
    {"InvalidInTheChosenSet", file(1, 96, {text(0, 1, "a\x81"), text(0, 1, "\xE9")}),
     {"--encoding", "utf-8"}, "F\t0\t0\t0.000000\ttext\ta\xEF\xBF\xBD\nF\t1\t0\t0.000000\ttext\t\xEF\xBF\xBD\n"},
    // A text that begins like a UTF-16 byte order mark, but of an odd
    // length: not UTF-16 (which the detector names), so a set that keeps
    // ASCII reads the file; the three bytes say little of which.
    {"ByteOrderMarkKeepsAsciiTexts", file(1, 96, {text(0, 15, "fifteen") + meta(0, 1, hex("fe ff ff"))}),
     {}, "F\t0\t0\t0.000000\tmeta_0f\tfifteen\nF\t0\t0\t0.000000\ttext\tž’’\n"},
    {"ShiftJisCutShort", file(1, 96, {text(0, 1, "\x82\xA0\x82")}), {"-e", "shift_jis"},
     std::string("F\t0\t0\t0.000000\ttext\tあ") + kCutShortInShiftJis + "\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanFormatTest, ::testing::ValuesIn(kFormatCases), caseName<ScanCase>);

// Japanese and Russian karaoke lines under auto: the set is detected from
// the file's texts taken together.
TEST(ScanEncodingTest, DetectsShiftJisAndCp1251) {
    if (!MIDISCAN_HAS_DETECTOR) GTEST_SKIP() << "midiscan is built without a detector";
    struct Case {
        const char *name;
        std::vector<std::string> lines;  // UTF-8
        const char *charset;
    };
    const Case cases[] = {
        {"shift_jis",
         {"さくら さくら", "やよいの そらは", "みわたす かぎり", "かすみか くもか", "においぞ いずる"},
         "SHIFT_JIS"},
        {"cp1251",
         {"Калинка, калинка, калинка моя!", "В саду ягода малинка, малинка моя!",
          "Ах, под сосною, под зеленою", "Спать положите вы меня"},
         "CP1251"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes events;
        std::string expected;
        for (const std::string &line : c.lines) {
            // Encoded by the test's own iconv run through the shell would be
            // circular; the bytes come from the converter of the platform.
            const std::string utf8Path = writeScratchFile(std::string("enc/") + c.name + ".txt", line);
            const CommandResult encoded =
                runShell("iconv -f UTF-8 -t " + std::string(c.charset) + " " + shellQuote(utf8Path));
            ASSERT_EQ(0, encoded.status);
            events = events + text(0, 5, "/" + encoded.out);
            expected += line + "\n";
        }
        const std::string path = writeScratchFile(std::string("enc/") + c.name + ".mid", str(file(1, 96, {events})));
        const CommandResult result = runMidiscan({"--lyrics", path});
        EXPECT_EQ(expected, result.out);
        EXPECT_EQ(0, result.status);
    }
}

// Files as people write them, in the sets that MIDI files are written in, with
// one text and with several: `auto` names the set that reads them right in
// each record's `encoding` (every text here has bytes above ASCII).
struct AutoCase {
    const char *name;
    const char *encoding;
    bool needsDetector;
    std::vector<const char *> texts;  // hex
};

const AutoCase kAutoCases[] = {
    // DƯ ÂM / Tình em còn mãi / NGƯỜI ĐI XA: combining marks after letters, not windows-1252's "DÝ ÂM"
    {"VietnameseSeveral", "windows-1258", false,
        {"44 dd 20 c2 4d",
        "54 69 cc 6e 68 20 65 6d 20 63 6f cc 6e 20 6d 61 de 69",
        "4e 47 dd d5 cc 49 20 d0 49 20 58 41"}},
    // Hà Nội mùa thu
    {"VietnameseOne", "windows-1258", false,
        {"48 e0 20 4e f4 f2 69 20 6d f9 61 20 74 68 75"}},
    // you’re the one: 0x92 as an apostrophe, not Mac Roman's "youíre"
    {"EnglishApostrophe", "windows-1252", false,
        {"79 6f 75 92 72 65 20 74 68 65 20 6f 6e 65"}},
    // Ténor: not IBM 850's "TÚnor"
    {"FrenchOne", "windows-1252", false,
        {"54 e9 6e 6f 72"}},
    // さくら さくら / やよいの そらは / 桜の花
    {"JapaneseSeveral", "Shift_JIS", false,
        {"82 b3 82 ad 82 e7 20 82 b3 82 ad 82 e7",
        "82 e2 82 e6 82 a2 82 cc 20 82 bb 82 e7 82 cd",
        "8d f7 82 cc 89 d4"}},
    // 夜空ノムコウ
    {"JapaneseOne", "Shift_JIS", false,
        {"96 e9 8b f3 83 6d 83 80 83 52 83 45"}},
    // 遊樂場
    {"ChineseTraditionalShort", "Big5", false,
        {"b9 43 bc d6 b3 f5"}},
    // 五弟
    {"ChineseTwoCharacters", "Big5", false,
        {"a4 ad a7 cc"}},
    // 月亮代表我的心
    {"ChineseSimplifiedShort", "GB18030", false,
        {"d4 c2 c1 c1 b4 fa b1 ed ce d2 b5 c4 d0 c4"}},
    // 아리랑 아리랑 아라리요 / 아리랑 고개로 넘어간다: Hangul reads as common hanzi in Big5 as well: the detector tells them apart
    {"KoreanSeveral", "EUC-KR", true,
        {"be c6 b8 ae b6 fb 20 be c6 b8 ae b6 fb 20 be c6 b6 f3 b8 ae bf e4",
        "be c6 b8 ae b6 fb 20 b0 ed b0 b3 b7 ce 20 b3 d1 be ee b0 a3 b4 d9"}},
    // Fläche: not "Fl„che"
    {"DosGerman", "IBM437", false,
        {"46 6c 84 63 68 65"}},
    // Raphaël: ë reads alike in IBM 437 and 850: the first of the two
    {"DosFrench", "IBM437", false,
        {"52 61 70 68 61 89 6c"}},
    // Perché è così: the same in IBM 437, which serves no Italian
    {"DosItalian", "IBM850", false,
        {"50 65 72 63 68 82 20 8a 20 63 6f 73 8d"}},
    // Калинка, калинка моя / В саду ягода малинка
    {"RussianSeveral", "windows-1251", false,
        {"ca e0 eb e8 ed ea e0 2c 20 ea e0 eb e8 ed ea e0 20 ec ee ff",
        "c2 20 f1 e0 e4 f3 20 ff e3 ee e4 e0 20 ec e0 eb e8 ed ea e0"}},
    // the same in KOI8-R
    {"RussianKoi8", "KOI8-R", false,
        {"eb c1 cc c9 ce cb c1 2c 20 cb c1 cc c9 ce cb c1 20 cd cf d1",
        "f7 20 d3 c1 c4 d5 20 d1 c7 cf c4 c1 20 cd c1 cc c9 ce cb c1"}},
    // the same in IBM 866
    {"RussianDos", "IBM866", false,
        {"8a a0 ab a8 ad aa a0 2c 20 aa a0 ab a8 ad aa a0 20 ac ae ef",
        "82 20 e1 a0 a4 e3 20 ef a3 ae a4 a0 20 ac a0 ab a8 ad aa a0"}},
    // Τα παιδιά του Πειραιά
    {"GreekOne", "windows-1253", false,
        {"d4 e1 20 f0 e1 e9 e4 e9 dc 20 f4 ef f5 20 d0 e5 e9 f1 e1 e9 dc"}},
    // Şarkı söyle
    {"TurkishOne", "windows-1254", false,
        {"de 61 72 6b fd 20 73 f6 79 6c 65"}},
    // Łódź w nocy
    {"PolishOne", "windows-1250", false,
        {"a3 f3 64 9f 20 77 20 6e 6f 63 79"}},
};

class ScanAutoTest : public ::testing::TestWithParam<AutoCase> {};

TEST_P(ScanAutoTest, NamesTheSetThatReadsRight) {
    const AutoCase &c = GetParam();
    if (c.needsDetector && !MIDISCAN_HAS_DETECTOR) GTEST_SKIP() << "midiscan is built without a detector";
    Bytes events;
    for (const char *bytes : c.texts) events = events + meta(0, 5, hex(bytes));
    const std::string path = writeScratchFile(std::string("auto/") + c.name + ".mid", str(file(1, 96, {events})));
    const CommandResult result = runMidiscan({"--json", path});
    EXPECT_EQ(0, result.status);
    const std::string named = "\"encoding\":\"" + std::string(c.encoding) + "\"}";
    std::size_t records = 0;
    for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string record = result.out.substr(at, end - at);
        EXPECT_NE(std::string::npos, record.find(named)) << record;
        EXPECT_EQ(std::string::npos, record.find("\xEF\xBF\xBD")) << record;
        ++records;
    }
    EXPECT_EQ(c.texts.size(), records);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanAutoTest, ::testing::ValuesIn(kAutoCases), caseName<AutoCase>);

// The pairs of sets that are hardest to tell apart, each text in the set on
// its line: `auto` reads it right, in NFC, and names that set. They hold
// without the detector too (Windows has none).
struct HardPair {
    const char *name;
    const char *encoding;
    const char *bytes;  // hex
    const char *text;   // UTF-8
};

const HardPair kHardPairs[] = {
    // 好一朵美丽的茉莉花，好一朵美丽的茉莉花，芬芳美丽满枝桠，又香又白人人夸，让我来将你摘下，送给别人家: a 51-syllable lyric: not windows-1251
    {"GbkLyricNotCyrillic", "GB18030", "ba c3 d2 bb b6 e4 c3 c0 c0 f6 b5 c4 dc d4 c0 f2 bb a8 a3 ac ba c3 d2 bb b6 e4 c3 c0 c0 f6 b5 c4 dc d4 c0 f2 bb a8 a3 ac b7 d2 b7 bc c3 c0 c0 f6 c2 fa d6 a6 e8 e2 a3 ac d3 d6 cf e3 d3 d6 b0 d7 c8 cb c8 cb bf e4 a3 ac c8 c3 ce d2 c0 b4 bd ab c4 e3 d5 aa cf c2 a3 ac cb cd b8 f8 b1 f0 c8 cb bc d2", "好一朵美丽的茉莉花，好一朵美丽的茉莉花，芬芳美丽满枝桠，又香又白人人夸，让我来将你摘下，送给别人家"},
    // 茉莉花: a title: not windows-1256
    {"GbkTitleNotArabic", "GB18030", "dc d4 c0 f2 bb a8", "茉莉花"},
    // Άσπρη μέρα: Ά is 0xB6 in ISO-8859-7 (¶ in windows-1253)
    {"Iso88597NotWindows1253", "ISO-8859-7", "b6 f3 f0 f1 e7 20 ec dd f1 e1", "Άσπρη μέρα"},
    // Άρνηση: Ά is 0xA2 in windows-1253
    {"Windows1253NotCyrillic", "windows-1253", "a2 f1 ed e7 f3 e7", "Άρνηση"},
    // Szőke Tisza, fűzfa: ő and ű: not windows-1252's õ and û
    {"HungarianNotWindows1252", "windows-1250", "53 7a f5 6b 65 20 54 69 73 7a 61 2c 20 66 fb 7a 66 61", "Szőke Tisza, fűzfa"},
    // Erdő
    {"HungarianShort", "windows-1250", "45 72 64 f5", "Erdő"},
    // 아리랑
    {"KoreanShortNotBig5", "EUC-KR", "be c6 b8 ae b6 fb", "아리랑"},
    // 望春風
    {"Big5ShortNotKorean", "Big5", "b1 e6 ac 4b ad b7", "望春風"},
    // ふるさと: kana: the same in GB 2312, Japanese all the same
    {"EucJpKanaNotBig5", "EUC-JP", "a4 d5 a4 eb a4 b5 a4 c8", "ふるさと"},
    // ช้าง: not Cyrillic
    {"ThaiShort", "windows-874", "aa e9 d2 a7", "ช้าง"},
    // ช้าง ช้าง ช้าง น้องเคยเห็นช้างหรือเปล่า
    {"ThaiLyric", "windows-874", "aa e9 d2 a7 20 aa e9 d2 a7 20 aa e9 d2 a7 20 b9 e9 cd a7 e0 a4 c2 e0 cb e7 b9 aa e9 d2 a7 cb c3 d7 cd e0 bb c5 e8 d2", "ช้าง ช้าง ช้าง น้องเคยเห็นช้างหรือเปล่า"},
    // Їхав козак за Дунай, є: є ї: KOI8-U, not KOI8-R
    {"KoiUkrainian", "KOI8-U", "b7 c8 c1 d7 20 cb cf da c1 cb 20 da c1 20 e4 d5 ce c1 ca 2c 20 a4", "Їхав козак за Дунай, є"},
};

class ScanHardPairTest : public ::testing::TestWithParam<HardPair> {};

TEST_P(ScanHardPairTest, ReadsTheRightSet) {
    const HardPair &c = GetParam();
    const std::string path =
        writeScratchFile(std::string("hard/") + c.name + ".mid", str(file(1, 96, {meta(0, 3, hex(c.bytes))})));
    const CommandResult result = runMidiscan({"--json", path});
    EXPECT_EQ(0, result.status);
    EXPECT_NE(std::string::npos, result.out.find("\"text\":\"" + std::string(c.text) + "\",\"encoding\":\"" +
                                                 c.encoding + "\""))
        << result.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanHardPairTest, ::testing::ValuesIn(kHardPairs), caseName<HardPair>);

// auto:SET takes any set the system knows, a candidate or not: cp874 (a
// candidate, named in its one spelling), ISO-8859-16 (Romanian's ș, which
// no candidate reads).
TEST(ScanEncodingTest, AutoPrefersAnySet) {
    struct Case {
        const char *preferred;
        const char *bytes;
        const char *text;
        const char *encoding;
    };
    const Case cases[] = {
        {"auto:cp874", "aa e9 d2 a7", "ช้าง", "windows-874"},
#if !defined(_WIN32)  // a code page that Windows (and wine) may lack
        {"auto:iso-8859-16", "ba 74 69 69 6e 74 61", "știinta", "ISO-8859-16"},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preferred);
        const std::string path = writeScratchFile("prefer/f.mid", str(file(1, 96, {meta(0, 3, hex(c.bytes))})));
        const CommandResult result = runMidiscan({"--json", "-e", c.preferred, path});
        EXPECT_EQ(0, result.status);
        EXPECT_NE(std::string::npos, result.out.find("\"text\":\"" + std::string(c.text) + "\",\"encoding\":\"" +
                                                     c.encoding + "\""))
            << result.out;
    }
}

// Each record names its own text's set: ASCII for a text with no byte above
// 0x7F, whatever the file's set; a named set in its one spelling; a set
// that `auto:` prefers ahead of one that reads the same.
TEST(ScanEncodingTest, EachRecordNamesItsSet) {
    const std::string path = writeScratchFile(
        "named/f.mid", str(file(1, 96, {text(0, 3, "Title") + meta(0, 5, hex("ca e0 eb e8 ed ea e0 20 ec ee ff"))})));
    struct Case {
        std::vector<std::string> args;
        const char *title;
        const char *lyric;
    };
    const Case cases[] = {
        {{}, "ASCII", "windows-1251"},
        {{"-e", "latin1"}, "ASCII", "ISO-8859-1"},
        {{"-e", "utf8"}, "ASCII", "UTF-8"},
        // Preferred: windows-1258 reads these bytes as Latin letters run
        // together, so the next preference is taken, in its one spelling.
        {{"-e", "auto:windows-1258,cp1251"}, "ASCII", "windows-1251"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(path);
        const CommandResult result = runMidiscan(args);
        SCOPED_TRACE(result.out);
        ASSERT_EQ(0, result.status);
        const std::size_t lineEnd = result.out.find('\n');
        EXPECT_NE(std::string::npos, result.out.substr(0, lineEnd).find("\"encoding\":\"" + std::string(c.title) + "\""));
        EXPECT_NE(std::string::npos, result.out.substr(lineEnd).find("\"encoding\":\"" + std::string(c.lyric) + "\""));
    }
    const Bytes utf8 = file(1, 96, {text(0, 5, "d\xC3\xA9j\xC3\xA0 vu")});
    const CommandResult valid = runMidiscan({"--json", writeScratchFile("named/utf8.mid", str(utf8))});
    EXPECT_NE(std::string::npos, valid.out.find("\"text\":\"déjà vu\",\"encoding\":\"UTF-8\"")) << valid.out;
}

// auto holds at most 256 KiB of a file's texts: the text that would take the
// held ones past that is weighed with them, and the set is settled; the texts
// after it are read in that set where it reads them. Here UTF-8 is settled on
// ASCII alone when the third text passes the bound, so the Latin-1 text after
// it is invalid UTF-8; one byte less held, and the Latin-1 text is the one
// that passes it, and it is weighed.
TEST(ScanEncodingTest, AutoHoldsAtMostItsSample) {
    constexpr std::size_t kSample = 1 << 18;
    for (std::size_t filler : {kSample, kSample - 1}) {
        SCOPED_TRACE(filler);
        const std::string half(filler / 2, 'a');
        const Bytes track = text(0, 1, half) + text(0, 1, std::string(filler - half.size(), 'b')) +
                            text(0, 1, "c") + text(0, 5, "\xE9t\xE9") + text(0, 5, "d\xC3\xA9j\xC3\xA0");
        const std::string path = writeScratchFile("bound/f.mid", str(file(1, 96, {track})));
        const CommandResult result = runMidiscan({"-t", "lyric", "--json", path});
        EXPECT_EQ(0, result.status);
        // Past the sample, settled on UTF-8: the Latin-1 text that UTF-8
        // cannot read is read in the set that reads it best, and says so;
        // the UTF-8 text after it is read in UTF-8. Within it, the Latin-1
        // text is weighed, and the set that reads the file is chosen for all.
        const bool settledBefore = filler == kSample;
        EXPECT_NE(std::string::npos, result.out.find("\"text\":\"été\",\"encoding\":\"windows-1252\""))
            << result.out;
        EXPECT_NE(std::string::npos,
                  result.out.find(settledBefore ? "\"text\":\"déjà\",\"encoding\":\"UTF-8\""
                                                : "\"text\":\"dÃ©jÃ\xC2\xA0\",\"encoding\":\"windows-1252\""))
            << result.out;
    }
}

// A long run of ASCII beside the words above it weighs no more than the
// ASCII next to them: the words tell the set. (Windows has no detector.)
#if !defined(_WIN32)
TEST(ScanEncodingTest, ALongRunOfAsciiDoesNotOutweighTheWordsAboveIt) {
    // Ѓорѓи зборува македонски јазик убаво; 日本語、テキスト。
    const std::string macedonian = "\x81\xEE\xF0\x83\xE8 \xE7\xE1\xEE\xF0\xF3\xE2\xE0 "
                                   "\xEC\xE0\xEA\xE5\xE4\xEE\xED\xF1\xEA\xE8 \xBC\xE0\xE7\xE8\xEA \xF3\xE1\xE0\xE2\xEE";
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA\x81\x41\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x42";
    const std::pair<std::string, const char *> cases[] = {
        {std::string(5000, 'a') + " " + macedonian, "windows-1251"},
        {std::string(100, 'a') + " " + japanese, "Shift_JIS"},
    };
    for (const auto &[bytes, set] : cases) {
        SCOPED_TRACE(set);
        const std::string path = writeScratchFile("ascii-run/f.mid", str(file(1, 96, {text(0, 5, bytes)})));
        const CommandResult result = runMidiscan({"--json", path});
        EXPECT_NE(std::string::npos, result.out.find(std::string("\"encoding\":\"") + set + "\""))
            << result.out.substr(result.out.size() > 200 ? result.out.size() - 200 : 0);
    }
}
#endif

// Settled on a set of one byte a character (windows-1252, on the café before
// 256 KiB of ASCII), a later text with a byte that set leaves undefined, at
// its start or its end, is read in another set, which its record names; the
// texts it reads stay in it. (Windows' code page 1252 reads its five
// undefined bytes as C1 controls: there the set reads every byte.)
#if !defined(_WIN32)
TEST(ScanEncodingTest, ATextPastTheSampleThatTheSetCannotRead) {
    constexpr std::size_t kSample = 1 << 18;
    // Longer than the output's buffer, so written in slices, the last four
    // (the byte that the set cannot read last, then first).
    const std::string longText(70000, 'a');
    // A text is weighed by its words above ASCII, however many ASCII words
    // stand beside them: words in code page 1256 after many letters of
    // ASCII; Macedonian in code page 1251 and Japanese in Shift_JIS after
    // letters and English words.
    std::string persian;
    for (int i = 0; i < 300; ++i) persian += " \x81\xCF\xD1 \xE6 \xE3\xC7\xCF\xD1 \xE3\xE4";
    std::string english;
    for (int i = 0; i < 230; ++i) english += "The quick brown fox jumps over the lazy dog. ";
    // Ѓорѓи зборува македонски јазик убаво; 日本語、テキスト。
    const std::string macedonian = "\x81\xEE\xF0\x83\xE8 \xE7\xE1\xEE\xF0\xF3\xE2\xE0 "
                                   "\xEC\xE0\xEA\xE5\xE4\xEE\xED\xF1\xEA\xE8 \xBC\xE0\xE7\xE8\xEA \xF3\xE1\xE0\xE2\xEE";
    const std::string japanese = "\x93\xFA\x96\x7B\x8C\xEA\x81\x41\x83\x65\x83\x4C\x83\x58\x83\x67\x81\x42";
    const Bytes track = text(0, 5, "caf\xE9 cr\xE8me") + text(0, 1, std::string(kSample, 'a')) +
                        text(0, 5, "\x81\x40") + text(0, 5, "\x82\xA0\x81") + text(0, 5, "\xE9t\xE9") +
                        text(0, 5, longText + "\x81") + text(0, 5, longText + "\xE9") +
                        text(0, 5, longText + persian) + text(0, 5, "\x81" + longText) +
                        text(0, 5, std::string(5000, 'a') + " " + macedonian) + text(0, 5, english + japanese);
    const std::string path = writeScratchFile("past-sample/f.mid", str(file(1, 96, {track})));
    const CommandResult result = runMidiscan({"-t", "lyric", "--json", path});
    ASSERT_EQ(0, result.status);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < result.out.size();) {
        const std::size_t end = result.out.find('\n', at);
        lines.push_back(result.out.substr(at, end - at));
        at = end + 1;
    }
    ASSERT_EQ(10u, lines.size()) << result.out.substr(0, 2000);
    EXPECT_NE(std::string::npos, lines[0].find("\"encoding\":\"windows-1252\"")) << lines[0];
    for (std::size_t i : {1u, 2u, 4u, 7u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::string::npos, lines[i].find("windows-1252")) << lines[i].substr(lines[i].size() - 100);
        EXPECT_EQ(std::string::npos, lines[i].find("\xEF\xBF\xBD")) << lines[i].substr(lines[i].size() - 100);
    }
    EXPECT_NE(std::string::npos, lines[3].find("\"text\":\"été\",\"encoding\":\"windows-1252\"")) << lines[3];
    EXPECT_NE(std::string::npos, lines[5].find(longText + "é\",\"encoding\":\"windows-1252\""));
    EXPECT_NE(std::string::npos, lines[6].find(" پدر و مادر من\",\"encoding\":\"windows-1256\""))
        << lines[6].substr(lines[6].size() - 100);
    EXPECT_NE(std::string::npos, lines[8].find(" Ѓорѓи зборува македонски јазик убаво\",\"encoding\":\"windows-1251\""))
        << lines[8].substr(lines[8].size() - 100);
    EXPECT_NE(std::string::npos, lines[9].find("dog. 日本語、テキスト。\",\"encoding\":\"Shift_JIS\""))
        << lines[9].substr(lines[9].size() - 100);
}
#endif

struct LyricsCase {
    const char *name;
    Bytes input;
    std::string out;
};

class ScanLyricsTest : public ::testing::TestWithParam<LyricsCase> {};

TEST_P(ScanLyricsTest, PlainLines) {
    const LyricsCase &c = GetParam();
    const std::string path = writeScratchFile(std::string("lyrics/") + c.name + ".kar", str(c.input));
    const CommandResult result = runMidiscan({"--lyrics", path});
    EXPECT_EQ(c.out, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

const LyricsCase kLyricsCases[] = {
    {"LyricEventsOfTheFirstTrackWithAny",
     file(1, 96, {text(0, 3, "Title"),
                  text(0, 5, "Twin") + text(0, 5, "kle  ") + text(0, 5, "/lit") + text(0, 5, "tle\r") +
                      text(0, 5, "star\n") + text(0, 5, "\\How") + text(0, 1, "not sung"),
                  text(0, 5, "second lyric track")}),
     "Twinkle\nlittle\nstar\n\nHow\n"},
    {"BreaksInARowAndAtTheEdgesCollapse",
     file(1, 96, {text(0, 5, "\\") + text(0, 5, "/a \r") + text(0, 5, "\\\n") + text(0, 5, "\\b") +
                  text(0, 5, "/ ") + text(0, 5, "\n")}),
     "a\n\nb\n"},
    {"KaraokeTextsOfTheSingingTrack",
     file(1, 96, {text(0, 1, "@KMIDI KARAOKE FILE") + text(0, 1, "@Tnot a lyric"),
                  text(0, 1, "@LENGL") + text(0, 1, "\\Hel") + text(0, 1, "lo ") + text(0, 1, "/world"),
                  text(0, 1, "other track") + text(0, 5, "a lyric event")}),
     "Hello\nworld\n"},
    // A karaoke file whose syllables are lyric events, its text events only
    // marks: the lyric events are sung.
    {"KaraokeSyllablesInLyricEvents",
     file(1, 96, {text(0, 1, "@KMIDI KARAOKE FILE") + text(0, 1, "@TSong") + text(0, 3, "Words"),
                  text(0, 1, "@LENGL") + text(0, 5, "Hel") + text(0, 5, "lo ") + text(0, 5, "/world")}),
     "Hello\nworld\n"},
    // The texts of a track after the first with lyric events are still
    // read: here they are the syllables.
    {"KaraokeTextsOfATrackAfterTheLyricEvents",
     file(1, 96, {text(0, 1, "@Kkar") + text(0, 5, "a lyric event"),
                  text(0, 1, "@LENGL") + text(0, 1, "Hel") + text(0, 1, "lo")}),
     "Hello\n"},
    {"KaraokeWithoutLanguageTagsReadsEveryTrack",
     file(1, 96, {text(0, 1, "@Kkar") + text(0, 1, "one "), text(0, 1, "two")}), "one two\n"},
    {"NoLyrics", file(1, 96, {text(0, 3, "Title")}), ""},
    // The line ends of the syllables sung alone tell the file's habit: a
    // lone LF in a track not sung leaves CR CR a verse break.
    {"LineEndsOfTheTrackSungAlone",
     file(1, 96, {text(0, 5, "la\r") + text(0, 5, "\r") + text(0, 5, "lu"), text(0, 5, "x\n") + text(0, 5, "y")}),
     "la\n\nlu\n"},
    {"LineEndsOfTheKaraokeTracksSungAlone",
     file(1, 96, {text(0, 1, "@Kkar") + text(0, 1, "x\n") + text(0, 1, "y\r"),
                  text(0, 1, "@LENGL") + text(0, 1, "la\r") + text(0, 1, "\r") + text(0, 1, "lu")}),
     "la\n\nlu\n"},
    // auto weighs every text, those of the tracks not sung with them: here
    // the second track's tell windows-1251, where the first's byte alone
    // would read as windows-1252.
    {"AutoWeighsTheTracksNotSung",
     file(1, 96, {meta(0, 5, hex("e9")), meta(0, 5, hex("ca e0 eb e8 ed ea e0 20 ec ee ff"))}), "\xD0\xB9\n"},
    // Line ends. One kind only (LF, CR or CR LF): each ends a line, and a
    // second one in a row leaves an empty line for a verse.
    {"LfEndsEachLine",
     file(1, 96, {text(0, 5, "one\n") + text(0, 5, "two") + text(0, 5, "\n\n") + text(0, 5, "three\n")}),
     "one\ntwo\n\nthree\n"},
    {"CrEndsEachLine",
     file(1, 96, {text(0, 5, "one\r") + text(0, 5, "two\r") + text(0, 5, "\r") + text(0, 5, "three")}),
     "one\ntwo\n\nthree\n"},
    {"CrLfInOneSyllableOrAcrossTwo",
     file(1, 96, {text(0, 5, "one\r\n") + text(0, 5, "two\r") + text(0, 5, "\nthree\r\n") +
                  text(0, 5, "\r") + text(0, 5, "\nfour")}),
     "one\ntwo\nthree\n\nfour\n"},
    // A lone CR and a lone LF both: CR ends the line, LF the verse; CR LF is
    // still one line end.
    {"LoneCrAndLoneLfKeepTheirMeaning",
     file(1, 96, {text(0, 5, "one\r") + text(0, 5, "two\r\n") + text(0, 5, "three\n") + text(0, 5, "four\r\r") +
                  text(0, 5, "five")}),
     "one\ntwo\nthree\n\nfour\nfive\n"},
    // The marks beside line ends: a line end and a line mark in a row make
    // one line end, whichever comes first; a verse mark is a verse.
    {"MarksInAFileOfLineEnds",
     file(1, 96, {text(0, 5, "one\n") + text(0, 5, "/two") + text(0, 5, "\\three") + text(0, 5, "/\nfour")}),
     "one\ntwo\n\nthree\nfour\n"},
    // Other controls between CR and LF part them: a lone CR and a lone LF.
    {"ControlBetweenCrAndLf",
     file(1, 96, {text(0, 5, "one\r") + meta(0, 5, hex("00 0a") + ascii("two"))}), "one\n\ntwo\n"},
    // Each kind of line end at the start, in the middle and at the very end
    // of the lyrics counts towards how the file ends its lines, though it
    // makes no line there: a lone LF in the middle is a verse only when a
    // lone CR stands anywhere, at the very end included.
    {"LoneCrAtTheVeryEnd", file(1, 96, {text(0, 5, "a\n") + text(0, 5, "b\r")}), "a\n\nb\n"},
    {"LoneCrAtTheVeryEndInASyllableOfItsOwn",
     file(1, 96, {text(0, 5, "a\n") + text(0, 5, "b") + text(0, 5, "\r")}), "a\n\nb\n"},
    {"LoneCrAtTheStart", file(1, 96, {text(0, 5, "\ra\n") + text(0, 5, "b")}), "a\n\nb\n"},
    {"CrLfAtTheVeryEndIsNoLoneCr", file(1, 96, {text(0, 5, "a\n") + text(0, 5, "b\r") + text(0, 5, "\n")}),
     "a\nb\n"},
    {"LoneLfAtTheVeryEnd", file(1, 96, {text(0, 5, "a\r\r") + text(0, 5, "b\n")}), "a\nb\n"},
    {"LoneLfAtTheStart", file(1, 96, {text(0, 5, "\na\r\r") + text(0, 5, "b")}), "a\nb\n"},
    {"OneKindAtTheEdgesOnly", file(1, 96, {text(0, 5, "\r\na\r\n\r\n") + text(0, 5, "b\r\n")}), "a\n\nb\n"},
    // Tabs stay, other C0 controls go.
    {"TabsKept", file(1, 96, {text(0, 5, "a\tb") + meta(0, 5, hex("01 1b 7f") + ascii("\tc"))}), "a\tb\tc\n"},
    // Bidirectional controls and C1 controls are left out; other format
    // characters stay.
    {"BidirectionalControlsLeftOut",
     file(1, 96, {text(0, 5, "a\xE2\x80\xAE" "b\xE2\x80\xAA" "c\xE2\x81\xA6" "d\xE2\x81\xA9" "e\xC2\x9F\xE2\x80\x8F" "f")}),
     "abcde\xE2\x80\x8F" "f\n"},
    {"BidirectionalControlsAtTheEdgesOfSyllables",
     file(1, 96, {text(0, 5, "\xE2\x80\xAE" "a") + text(0, 5, "b\xE2\x81\xA9") + text(0, 5, "\xE2\x80\xAD")}),
     "ab\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanLyricsTest, ::testing::ValuesIn(kLyricsCases), caseName<LyricsCase>);

#if !defined(_WIN32)
// In a set that moves ASCII the line ends are read from the decoded texts:
// UTF-16LE's CR LF is the bytes 0d 00 0a 00, neither a CR LF nor a lone CR
// and a lone LF as bytes.
TEST(ScanLyricsTest, LineEndsOfASetThatMovesAscii) {
    const auto utf16 = [](const std::string &text) {
        Bytes out;
        for (char c : text) out.insert(out.end(), {static_cast<unsigned char>(c), 0});
        return out;
    };
    const std::string path = writeScratchFile(
        "lyrics/utf16.mid", str(file(1, 96, {meta(0, 5, utf16("one\r\n")) + meta(0, 5, utf16("two\r\n\r\n")) +
                                             meta(0, 5, utf16("three"))})));
    const CommandResult result = runMidiscan({"--lyrics", "-e", "UTF-16LE", path});
    EXPECT_EQ("one\ntwo\n\nthree\n", result.out);
    EXPECT_EQ(0, result.status);
}
#endif

// With many files, only those with lyrics are named, one empty line
// between them; a malformed file's lyrics before the fault count.
TEST(ScanLyricsTest, OnlyFilesWithLyricsAreNamed) {
    const std::string sung = writeScratchFile("named/sung.mid", str(file(1, 96, {text(0, 5, "la")})));
    const std::string silent = writeScratchFile("named/silent.mid", str(file(1, 96, {text(0, 3, "Piano")})));
    const std::string broken =
        writeScratchFile("named/broken.mid", str(mthd(1, 2, 96) + mtrk(text(0, 3, "Song") + text(96, 5, "da"))));
    struct Case {
        const char *option;
        std::string sung, broken;
    };
    for (const Case &c : {Case{"--lyrics", "la\n", "da\n"},
                          Case{"--lrc", "[00:00.00]la\n", "[ti:Song]\n[00:00.50]da\n"}}) {
        SCOPED_TRACE(c.option);
        const CommandResult result = runMidiscan({c.option, silent, sung, silent, broken, silent});
        EXPECT_EQ("==> " + escaped(sung) + " <==\n" + c.sung + "\n==> " + escaped(broken) + " <==\n" + c.broken,
                  result.out);
        EXPECT_EQ("midiscan: " + escaped(broken) + ": EOF while expecting MTrk" + kErrEnd, result.err);
        EXPECT_EQ(1, result.status);
    }
}

// --track chooses the tracks in every mode: the records', the summary's
// texts and, with --lyrics and --lrc, the part that is sung (a duet's second
// voice here, in lyric events; a karaoke file's in text events).
TEST(ScanTrackTest, TracksChosenInEveryMode) {
    const std::string duet = writeScratchFile(
        "track/duet.mid", str(file(1, 96, {text(0, 3, "Duet"), text(0, 5, "first ") + text(96, 5, "voice"),
                                           text(48, 5, "second ") + text(96, 5, "voice")})));
    const std::string kar = writeScratchFile(
        "track/duet.kar", str(file(1, 96, {text(0, 1, "@KMIDI KARAOKE FILE"), text(0, 1, "@LENGL") + text(0, 1, "one"),
                                           text(0, 1, "two")})));
    struct Case {
        std::vector<std::string> args;
        std::string path;
        std::string out;
    };
    const std::string d = escaped(duet);
    const Case cases[] = {
        {{"--lyrics"}, duet, "first voice\n"},
        {{"--lyrics", "--track=2"}, duet, "second voice\n"},
        {{"--lrc=words", "--track", "2"}, duet, "[ti:Duet]\n[00:00.25]<00:00.25>second <00:00.75>voice\n"},
        {{"--lyrics", "--track=0"}, duet, ""},
        // A karaoke file sings the @L track, or the ones chosen.
        {{"--lyrics"}, kar, "one\n"},
        {{"--lyrics", "--track=2"}, kar, "two\n"},
        {{"-t", "lyric", "--track=0,2"}, duet,
         d + "\t2\t48\t0.250000\tlyric\tsecond \n" + d + "\t2\t144\t0.750000\tlyric\tvoice\n"},
        {{"--summary", "--track=1"}, duet, d + "\tok\t1\t3\t96\t0.750000\t2\tASCII\tDuet\t1\t\n"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(c.path);
        SCOPED_TRACE(::testing::PrintToString(args));
        const CommandResult result = runMidiscan(args);
        EXPECT_EQ(c.out, result.out);
        EXPECT_EQ(0, result.status);
    }
}

// --output-dir: a file per input with lyrics, named as the input below its
// operand (a folder's files keep their folders, a file its name as given),
// none for an input without lyrics, nothing on standard output; an existing
// file is kept and reported unless --force; a name that would leave the
// folder (absolute, or with a ".." part) and standard input are refused with
// a message, and the scan goes on; a folder that cannot be made is reported.
TEST(ScanOutputDirTest, AFilePerSong) {
    namespace fs = std::filesystem;
    const std::string here = scratchDir() + "/output-dir";
    const Bytes sung = file(1, 96, {text(0, 3, "Title"), text(0, 5, "la ") + text(96, 5, "/la")});
    writeScratchFile("output-dir/songs/sub/a.kar", str(sung));
    writeScratchFile("output-dir/songs/b.mid", str(file(1, 96, {text(0, 3, "no lyrics")})));
    const std::string single = writeScratchFile("output-dir/c.mid", str(sung));
#if defined(_WIN32)
    const std::string cd = "cd /d " + shellQuote(here) + " && ";
#else
    const std::string cd = "cd " + shellQuote(here) + " && ";
#endif
    const fs::path a = fs::path("out") / "sub" / "a.lrc";
    const fs::path c = fs::path("out") / "c.lrc";
    const auto inHere = [&](const fs::path &name) { return (fs::path(here) / name).string(); };
    const std::string lrc = "[ti:Title]\n[00:00.00]la\n[00:00.50]la\n";

    const CommandResult first = runShell(cd + "MIDISCAN --lrc --output-dir=out songs ./c.mid");
    EXPECT_EQ("", first.out);
    EXPECT_EQ("", first.err);
    EXPECT_EQ(0, first.status);
    EXPECT_EQ(lrc, readFile(inHere(a)));
    EXPECT_EQ(lrc, readFile(inHere(c)));
    std::size_t written = 0;
    for (const auto &entry : fs::recursive_directory_iterator(inHere("out"))) written += entry.is_regular_file() ? 1u : 0u;
    EXPECT_EQ(2u, written);

    // Again: nothing replaced, each file reported.
    writeScratchFile("output-dir/out/c.lrc", "kept");
    const CommandResult again = runShell(cd + "MIDISCAN --lrc --output-dir out songs c.mid");
    EXPECT_EQ("", again.out);
    EXPECT_EQ("midiscan: " + escaped(a.u8string()) + ": File exists" + kErrEnd + "midiscan: " +
                  escaped(c.u8string()) + ": File exists" + kErrEnd,
              again.err);
    EXPECT_EQ(2, again.status);
    EXPECT_EQ("kept", readFile(inHere(c)));
    const CommandResult forced = runShell(cd + "MIDISCAN --lrc --force --output-dir out c.mid");
    EXPECT_EQ("", forced.err);
    EXPECT_EQ(0, forced.status);
    EXPECT_EQ(lrc, readFile(inHere(c)));

    // Names that would leave the folder, and standard input: refused, and
    // the scan goes on (--lyrics writes .txt).
    const std::string leaving = "songs/../c.mid";
    const CommandResult refused = runShell(cd + "MIDISCAN --lyrics --output-dir=out " + shellQuote(single) + " " +
                                           shellQuote(leaving) + " - c.mid < c.mid");
    const std::string why = ": the name would leave the output folder" + std::string(kErrEnd);
    EXPECT_EQ("midiscan: " + escaped(single) + why + "midiscan: " + leaving + why +
                  "midiscan: -: standard input has no name to write its lyrics under" + kErrEnd,
              refused.err);
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ("la\nla\n", readFile(inHere(fs::path("out") / "c.txt")));
    written = 0;
    for (const auto &entry : fs::recursive_directory_iterator(here)) written += entry.is_regular_file() ? 1u : 0u;
    EXPECT_EQ(6u, written);  // three inputs, two LRC files, one text file

    // A folder that cannot be made (a file stands there).
    const std::string blocked = writeScratchFile("output-dir/blocked", "a file");
    const CommandResult cannot = runShell(cd + "MIDISCAN --lrc --output-dir=blocked/x c.mid");
    EXPECT_NE(std::string::npos, cannot.err.find("c.lrc: ")) << cannot.err;
    EXPECT_EQ(2, cannot.status);

    // Only with --lyrics or --lrc; --force only with it.
    EXPECT_EQ(2, runMidiscan({"--output-dir=out", single}).status);
    EXPECT_EQ(2, runMidiscan({"--lrc", "--force", single}).status);
}

// --lrc: the lyrics' lines as LRC, each at the time of its first syllable,
// rounded down to hundredths; with =words each syllable's time before it.
struct LrcCase {
    const char *name;
    Bytes input;
    std::vector<std::string> args;
    std::string out;
};

class ScanLrcTest : public ::testing::TestWithParam<LrcCase> {};

TEST_P(ScanLrcTest, TimedLines) {
    const LrcCase &c = GetParam();
    std::vector<std::string> args = c.args;
    args.push_back(writeScratchFile(std::string("lrc/") + c.name + ".mid", str(c.input)));
    const CommandResult result = runMidiscan(args);
    EXPECT_EQ(c.out, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// 999999 us a quarter note at 100 ticks: a tick is a hair under 10 ms, so
// that each time shows the rounding down.
const Bytes kTwinkle = file(1, 100, {tempo(0, 999999) + text(0, 3, "Song"),
                                     text(100, 5, "Twin") + text(50, 5, "kle ") + text(50, 5, "/lit") +
                                         text(50, 5, "tle\n") + text(50, 5, "\\How")});
// Each syllable half a second after the one before: a space before a word,
// a syllable of spaces only, one that ends a line and begins the next.
const Bytes kSpaces = file(0, 96, {text(0, 5, "I've") + text(96, 5, " paid") + text(96, 5, " ") +
                                   text(96, 5, "dues\nTime") + text(96, 5, "after")});

const LrcCase kLrcCases[] = {
    {"LinesAtTheirFirstSyllable", kTwinkle, {"--lrc"},
     "[ti:Song]\n[00:00.99]Twinkle\n[00:01.99]little\n[00:02.99]\n[00:02.99]How\n"},
    {"SyllablesAtTheirOwnTimes", kTwinkle, {"--lrc=words"},
     "[ti:Song]\n[00:00.99]<00:00.99>Twin<00:01.49>kle\n[00:01.99]<00:01.99>lit<00:02.49>tle\n[00:02.99]\n"
     "[00:02.99]<00:02.99>How\n"},
    {"SyllableTagsBesideSpacesAndLineEnds", kSpaces, {"--lrc=words"},
     "[00:00.00]<00:00.00>I've <00:00.50>paid <00:01.50>dues\n[00:01.50]<00:01.50>Time<00:02.00>after\n"},
    {"MinutesPastTheHour", file(0, 1, {tempo(0, 1000000) + text(3725, 5, "late")}), {"--lrc"},
     "[62:05.00]late\n"},
    {"KaraokeTitleFromItsTLine",
     file(1, 96, {text(0, 3, "Soft Karaoke"),
                  text(0, 1, "@KMIDI KARAOKE FILE") + text(0, 1, "@LENGL") + text(0, 1, "@T  Champions \r") +
                      text(0, 1, "@TQueen") + text(0, 1, "\\We")}),
     {"--lrc"}, "[ti:Champions]\n[ar:Queen]\n[00:00.00]We\n"},
    // Some writers put the mark in a track name: it goes all the same.
    {"TitleMarkInATrackName", file(1, 96, {text(0, 3, "@T My Song") + text(0, 5, "la")}), {"--lrc"},
     "[ti:My Song]\n[00:00.00]la\n"},
    // A verse break is timed when its last syllable's note ends (here at
    // tick 48, 0.25 s; a note-on of velocity 0 ends it), else a second after
    // the syllable, never after the next line: breaks at 0.25 s, 2 s and at
    // the next line's 2.875 s.
    {"VerseBreaksTimedWhenTheSingingStops",
     file(1, 96, {text(0, 5, "one") + hex("00 90 3c 40 30 3c 00") + text(144, 5, "\\two") + text(288, 5, "\\three") +
                  text(72, 5, "\\four")}),
     {"--lrc"}, "[00:00.00]one\n[00:00.25]\n[00:01.00]two\n[00:02.00]\n[00:02.50]three\n[00:02.87]\n[00:02.87]four\n"},
    // A syllable that ends with a verse break of its own (LF LF) keeps its
    // note, though the next syllable begins with no break: at 0.25 s.
    {"VerseBreakInsideASyllableTimedByItsNote",
     file(1, 96, {text(0, 5, "one\n\n") + hex("00 90 3c 40 30 3c 00") + text(144, 5, "two")}),
     {"--lrc"}, "[00:00.00]one\n[00:00.25]\n[00:01.00]two\n"},
    // A note of another track, or one that begins after the next syllable,
    // is not the syllable's.
    {"ABreakTakesOnlyTheSyllablesOwnNote",
     file(1, 96, {text(0, 5, "one") + text(384, 5, "\\two") + hex("00 90 3c 40 30 80 3c 00"),
                  hex("00 91 3c 40 10 81 3c 00")}),
     {"--lrc"}, "[00:00.00]one\n[00:01.00]\n[00:02.00]two\n"},
    // A note kept after a text of an earlier track, still sounding at its
    // end, is none of the next track's: its note-off there ends nothing.
    {"ANoteStillSoundingInAnEarlierTrackIsNotTheSyllables",
     file(1, 96, {text(0, 1, "x") + hex("00 90 3c 40"), text(0, 5, "one") + hex("30 80 3c 00") + text(336, 5, "\\two")}),
     {"--lrc"}, "[00:00.00]one\n[00:01.00]\n[00:02.00]two\n"},
    // Brackets read as tags by LRC readers: a line that looks like one, a
    // syllable with "<" or "[", in their full-width forms.
    {"TagLikeTextsAreText",
     file(1, 96, {text(0, 5, "[SOLO]") + text(96, 5, "/I <3 ") + text(96, 5, "you[1]>")}), {"--lrc=words"},
     "[00:00.00]<00:00.00>\xEF\xBC\xBBSOLO\xEF\xBC\xBD\n"
     "[00:00.50]<00:00.50>I \xEF\xBC\x9C" "3 <00:01.00>you\xEF\xBC\xBB" "1\xEF\xBC\xBD\xEF\xBC\x9E\n"},
    {"TitleOfTheFirstTrackOnly", file(1, 96, {tempo(0, 500000), text(0, 3, "Vocals") + text(0, 5, "la")}),
     {"--lrc"}, "[00:00.00]la\n"},
    {"NoTimesWithoutADivision", file(1, 0, {text(0, 3, "Song") + text(7, 5, "la")}), {"--lrc=words"},
     "[ti:Song]\nla\n"},
    {"NoLyricsNoTitle", file(1, 96, {text(0, 3, "Song")}), {"--lrc"}, ""},
    {"BidirectionalControlsLeftOutOfTitleAndLines",
     file(1, 96, {text(0, 3, "\xE2\x80\xAESo\xE2\x81\xA7ng") + text(0, 5, "l\xE2\x80\xAE" "a")}), {"--lrc=words"},
     "[ti:Song]\n[00:00.00]<00:00.00>la\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScanLrcTest, ::testing::ValuesIn(kLrcCases), caseName<LrcCase>);

// The bundled example, line for line: its first track's name as the title,
// two lines of eleven syllables each half a second after the one before, the
// second begun by a "/".
TEST(ScanLrcTest, BundledKaraokeExample) {
    const std::string title = "[ti:Twinkle, Twinkle (karaoke example)]\n";
    const CommandResult lines = runMidiscan({"--lrc", MF_KARAOKE_EXAMPLE});
    EXPECT_EQ(title + "[00:00.00]Twinkle twinkle little star\n[00:03.50]Déjà vu café star\n", lines.out);
    EXPECT_EQ(0, lines.status);
    const CommandResult words = runMidiscan({"--lrc=words", MF_KARAOKE_EXAMPLE});
    EXPECT_EQ(title +
                  "[00:00.00]<00:00.00>Twin<00:00.50>kle <00:01.00>twin<00:01.50>kle <00:02.00>lit<00:02.50>tle "
                  "<00:03.00>star\n"
                  "[00:03.50]<00:03.50>Déjà <00:04.00>vu <00:04.50>café <00:05.00>star\n",
              words.out);
    EXPECT_EQ(0, words.status);
}

// A record larger than the output's buffer, streamed and held alike.
TEST(ScanFormatTest, ALargeTextIsWrittenWhole) {
    std::string big;
    for (int i = 0; i < 40000; ++i) big += "a\\b\t";  // 5 bytes, 7 when escaped
    const std::string path = writeScratchFile("big/big.mid", str(file(1, 96, {text(0, 1, big) + text(0, 5, "end")})));
    std::string escapedText;
    for (int i = 0; i < 40000; ++i) escapedText += "a\\\\b\\t";
    const std::string expected = escaped(path) + "\t0\t0\t0.000000\ttext\t" + escapedText + "\n" +
                                 escaped(path) + "\t0\t0\t0.000000\tlyric\tend\n";
    for (const char *encoding : {"auto", "latin1"}) {
        SCOPED_TRACE(encoding);
        const CommandResult result = runMidiscan({"-e", encoding, path});
        EXPECT_TRUE(result.out == expected) << result.out.size() << " bytes, not " << expected.size();
        EXPECT_EQ(0, result.status);
    }
}

// Under auto the texts of a file that are not UTF-8 settle the set once the
// detector has enough of them; the records after that are written as they
// are read. Every record, before and after, in both formats, is as with the
// set named (JSON names it as auto does), times through tempo changes in
// both parts.
TEST(ScanEncodingTest, AutoSettlesWithinAFile) {
    const std::vector<std::string> words = {"\xE9t\xE9 ", "caf\xE9 ", "o\xF9 ", "d\xE9j\xE0 ", "\xE9l\xE8ve "};
    // A tempo change every 200,000 ticks, the voice's 20,000 pairs of events.
    Bytes conductor;
    for (std::uint32_t k = 0; k < 6; ++k) conductor = conductor + tempo(k == 0 ? 0 : 200000, 300000 + 50000 * k);
    Bytes voice;
    for (int i = 0; i < 120000; ++i) {
        // About 650 KiB of texts with Latin-1 letters: more than the
        // detector is given, so that the set settles about halfway.
        const Bytes lyric = text(7, 5, words[static_cast<std::size_t>(i) % words.size()]);
        voice.insert(voice.end(), lyric.begin(), lyric.end());
        const Bytes plain = text(3, 1, "la");
        voice.insert(voice.end(), plain.begin(), plain.end());
    }
    const std::string path = writeScratchFile("settle/latin1.mid", str(file(1, 480, {conductor, voice})));
    for (const std::vector<std::string> &format : {std::vector<std::string>{}, std::vector<std::string>{"--json"}}) {
        std::vector<std::string> automatic = format, named = format;
        automatic.insert(automatic.end(), {"-e", "auto", path});
        named.insert(named.end(), {"-e", "WINDOWS-1252", path});
        const CommandResult settled = runMidiscan(automatic);
        const CommandResult expected = runMidiscan(named);
        ASSERT_EQ(0, expected.status);
        EXPECT_EQ(240000u, static_cast<std::size_t>(std::count(expected.out.begin(), expected.out.end(), '\n')));
        EXPECT_TRUE(settled.out == expected.out) << settled.out.size() << " bytes, not " << expected.out.size();
        EXPECT_EQ(0, settled.status);
    }
}

// The columns of each record but its text: file, track, tick, seconds, type.
std::string timesOf(const std::string &records) {
    std::string out;
    for (std::size_t at = 0; at < records.size();) {
        const std::size_t end = std::min(records.find('\n', at), records.size());
        const std::string line = records.substr(at, end - at);
        std::size_t cut = 0;
        for (int tabs = 0; tabs < 5 && cut != std::string::npos; ++tabs) cut = line.find('\t', cut + 1);
        out += line.substr(0, cut) + "\n";
        at = end + 1;
    }
    return out;
}

// One timing whatever the set: every text waits for the file's end, so a
// tempo event read after it applies at its own tick, here one behind a later
// tick of its track (a delta that reads as negative) and one in a later
// track, under every -e, in the records, the summary and the LRC.
TEST(ScanTimeTest, SecondsAreTheSameUnderEveryEncoding) {
    const Bytes voice = text(0, 3, "Caf\xE9") + text(100, 5, "/la ") + text(100, 5, "l\xE0") +
                        tempo(0xFFFFFF9C, 250000) + text(200, 5, "/end") + text(100, 6, "x");
    const std::string path =
        writeScratchFile("every-e/f.mid", str(file(1, 100, {voice, tempo(150, 2000000) + text(400, 6, "y")})));
    const std::vector<std::vector<std::string>> sets = {
        {}, {"-e", "auto"}, {"-e", "latin1"}, {"-e", "utf-8"}, {"-e", "cp1251"}, {"-e", "auto:cp1251"},
    };
    // Tick 100 at 0.5 s, then 0.25 s a quarter from 100 (the tempo read
    // after "l\xE0", at 100), 2 s from 150 (track 1's).
    const std::string expected = "F\t0\t0\t0.000000\ttrack_name\nF\t0\t100\t0.500000\tlyric\n"
                                 "F\t0\t200\t1.625000\tlyric\nF\t0\t300\t3.625000\tlyric\n"
                                 "F\t0\t400\t5.625000\tmarker\nF\t1\t550\t8.625000\tmarker\n";
    for (const auto &set : sets) {
        SCOPED_TRACE(set.empty() ? std::string("default") : set.back());
        std::vector<std::string> args = set;
        args.push_back(path);
        const CommandResult records = runMidiscan(args);
        EXPECT_EQ(0, records.status);
        EXPECT_EQ(withLabel(expected, path), timesOf(records.out));
        args.insert(args.begin(), "--summary");
        const CommandResult summary = runMidiscan(args);
        EXPECT_NE(std::string::npos, summary.out.find("\t8.625000\t")) << summary.out;
        args[0] = "--lrc=words";
        const CommandResult lrc = runMidiscan(args);
        EXPECT_NE(std::string::npos, lrc.out.find("[00:00.50]<00:00.50>la <00:01.62>l")) << lrc.out;
        EXPECT_NE(std::string::npos, lrc.out.find("[00:03.62]<00:03.62>end")) << lrc.out;
    }
}

// Past 2^64 the exact product of ticks and tempo no longer fits: the time
// goes on in floating point and stays right (600 changes 2^31 - 1 ticks
// apart at the slowest tempo, one tick a quarter), in records and summary.
TEST(ScanTimeTest, TimesWhoseExactProductPasses64Bits) {
    constexpr std::uint32_t kStep = 0x7FFFFFFF;
    constexpr std::uint32_t kSlowest = 0xFFFFFF;
    Bytes events;
    long double micros = 0;
    for (int k = 0; k < 600; ++k) {
        events = events + tempo(kStep, kSlowest);
        micros += static_cast<long double>(kStep) * (k == 0 ? 500000 : kSlowest);
    }
    events = events + text(kStep, 1, "x");
    micros += static_cast<long double>(kStep) * kSlowest;
    const std::string path = writeScratchFile("exact/f.mid", str(file(0, 1, {events})));
    const CommandResult result = runMidiscan({"--json", path});
    ASSERT_EQ(0, result.status);
    const std::size_t at = result.out.find("\"seconds\":");
    ASSERT_NE(std::string::npos, at) << result.out;
    const double seconds = std::stod(result.out.substr(at + 10));
    EXPECT_NEAR(1.0, seconds / static_cast<double>(micros / 1e6L), 1e-12) << result.out;
    const CommandResult summary = runMidiscan({"--summary", "--json", path});
    const std::size_t summaryAt = summary.out.find("\"seconds\":");
    ASSERT_NE(std::string::npos, summaryAt) << summary.out;
    EXPECT_NEAR(1.0, std::stod(summary.out.substr(summaryAt + 10)) / static_cast<double>(micros / 1e6L), 1e-12);
}

namespace fs = std::filesystem;

// A directory: its MIDI files in byte order of their paths, subfolders
// included, other names left out; --lyrics names each file as head does.
TEST(ScanWalkTest, DirectoriesInByteOrder) {
    const std::string dir = scratchDir() + "/walk";
    const Bytes song = file(1, 96, {text(0, 5, "la")});
    for (const char *name : {"b.mid", "A.MID", "sub/c.Kar", "sub/deeper/d.smf", "e.midi", "f.rmi",
                             "notes.txt", "g.mid.bak", "Z-sub/h.mid"})
        writeScratchFile(std::string("walk/") + name, str(song));
    const CommandResult result = runMidiscan({"-t", "lyric", dir});
    std::string expected;
    for (const char *name : {"A.MID", "Z-sub/h.mid", "b.mid", "e.midi", "f.rmi", "sub/c.Kar",
                             "sub/deeper/d.smf"})
        expected += escaped((fs::path(dir) / fs::path(name).make_preferred()).string()) +
                    "\t0\t0\t0.000000\tlyric\tla\n";
    EXPECT_EQ(expected, result.out);
    EXPECT_EQ(0, result.status);

    const CommandResult lyrics = runMidiscan({"--lyrics", dir + "/b.mid", dir + "/e.midi"});
    EXPECT_EQ("==> " + escaped(dir) + "/b.mid <==\nla\n\n==> " + escaped(dir) + "/e.midi <==\nla\n",
              lyrics.out);
}

// Standard input named again reads on where the file before it ended, from
// the bytes read ahead as from the rest; once at its end it stays there.
TEST(ScanInputTest, StandardInputNamedAgainReadsOn) {
    const std::string path = writeScratchFile(
        "stdin/two.mid", str(file(0, 96, {text(0, 3, "one")}) + file(0, 96, {text(0, 3, "two")})));
    const CommandResult result = runMidiscan({"-", "-", "-"}, path);
    EXPECT_EQ("-\t0\t0\t0.000000\ttrack_name\tone\n-\t0\t0\t0.000000\ttrack_name\ttwo\n", result.out);
    EXPECT_EQ(std::string("midiscan: -: not a MIDI file (no MThd header in its first 64 KiB)") + kErrEnd, result.err);
    EXPECT_EQ(1, result.status);
}

// Failures are reported per input, and the scan goes on; the reader used
// after a failure reads the next file exactly as a fresh one.
TEST(ScanFailureTest, EachInputOnItsOwn) {
    const std::string good = writeScratchFile("fail/good.mid", str(file(1, 96, {text(0, 3, "good")})));
    const std::string bad = writeScratchFile("fail/bad.mid", str(mthd(1, 1, 96) + mtrk(hex("00 ff 03 05 41"))));
    const std::string missing = scratchDir() + "/fail/missing.mid";
    const std::string line = "\t0\t0\t0.000000\ttrack_name\tgood\n";

    CommandResult result = runMidiscan({good, bad, good});
    EXPECT_EQ(escaped(good) + line + escaped(good) + line, result.out);
    EXPECT_EQ("midiscan: " + escaped(bad) + ": premature EOF" + kErrEnd, result.err);
    EXPECT_EQ(1, result.status);

#if !defined(_WIN32)
    // Standard output and error in one file: each message after the records
    // of the inputs before it. (Not under wine, whose cmd.exe leaves 2>&1
    // out.)
    result = runShell("MIDISCAN " + shellQuote(good) + " " + shellQuote(missing) + " " +
                      shellQuote(good) + " " + shellQuote(bad) + " " + shellQuote(good) + " 2>&1");
    EXPECT_EQ(escaped(good) + line + "midiscan: " + missing + ": No such file or directory" +
                  kErrEnd + escaped(good) + line + "midiscan: " + bad + ": premature EOF" + kErrEnd +
                  escaped(good) + line,
              result.out);
#endif

    result = runMidiscan({bad, missing, good});
    EXPECT_EQ(escaped(good) + line, result.out);
    EXPECT_EQ("midiscan: " + escaped(bad) + ": premature EOF" + kErrEnd + "midiscan: " +
                  escaped(missing) + ": No such file or directory" + kErrEnd,
              result.err);
    EXPECT_EQ(2, result.status);
}

#if !defined(_WIN32)
// A name on standard error is escaped as in the FILE column, an operand's
// and a walked path's alike: one message is one line, and a terminal obeys
// nothing in it. (Not under wine: cmd.exe passes no line feed in an
// argument, and Windows names hold no control characters.)
TEST(ScanFailureTest, NamesOnStandardErrorAreEscaped) {
    const std::string dir = scratchDir() + "/names";
    writeScratchFile("names/bad\n.mid", str(mthd(1, 1, 96) + mtrk(hex("00 ff 03 05 41"))));
    const CommandResult result = runMidiscan({dir + "/no\nsuch\x1b[2J\\\xE9", dir});
    EXPECT_EQ("midiscan: " + dir + "/no\\nsuch\\x1b[2J\\\\\\xe9: No such file or directory\n" +
                  "midiscan: " + dir + "/bad\\n.mid: premature EOF\n",
              result.err);
    EXPECT_EQ(2, result.status);
}

// The bound on the leading bytes ends what never would: /dev/zero fails as a
// file without a header does. A FIFO named as an operand is read as given.
TEST(ScanInputTest, DevicesAndFifosAreReadAsGiven) {
    CommandResult result = runShell("timeout 60 MIDISCAN /dev/zero");
    EXPECT_EQ("midiscan: /dev/zero: not a MIDI file (no MThd header in its first 64 KiB)\n", result.err);
    EXPECT_EQ(1, result.status);
    const std::string song = writeScratchFile("fifo/song.mid", str(file(1, 96, {text(0, 3, "piped")})));
    const std::string fifo = scratchDir() + "/fifo/song.fifo";
    std::filesystem::remove(fifo);
    result = runShell("mkfifo " + shellQuote(fifo) + " && { cat " + shellQuote(song) + " > " +
                      shellQuote(fifo) + " & MIDISCAN " + shellQuote(fifo) + "; }");
    EXPECT_EQ(escaped(fifo) + "\t0\t0\t0.000000\ttrack_name\tpiped\n", result.out);
    EXPECT_EQ(0, result.status);
}
#endif

// --files-from: names one per line, or NUL-separated with -0, read after the
// operands; a folder among them is walked; CR LF line ends read as LF, and
// empty names are skipped.
TEST(ScanListTest, NamesFromAListAfterTheOperands) {
    const std::string a = writeScratchFile("list/a.mid", str(file(1, 96, {text(0, 1, "a")})));
    const std::string b = writeScratchFile("list/sub/b.mid", str(file(1, 96, {text(0, 1, "b")})));
    const std::string c = writeScratchFile("list/c.mid", str(file(1, 96, {text(0, 1, "c")})));
    const std::string sub = scratchDir() + "/list/sub";
    const auto record = [](const std::string &label, const char *text) {
        return escaped(label) + "\t0\t0\t0.000000\ttext\t" + text + "\n";
    };
    const std::string walked = (std::filesystem::path(sub) / "b.mid").string();

    const std::string lines = writeScratchFile("list/lines.txt", a + "\r\n\r\n\n" + sub + "\n" + c);
    CommandResult result = runMidiscan({c, "--files-from=" + lines});
    EXPECT_EQ(record(c, "c") + record(a, "a") + record(walked, "b") + record(c, "c"), result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);

    // From standard input, as find -print0 writes it.
    const std::string nuls = writeScratchFile("list/nuls", a + '\0' + '\0' + sub + '\0' + c + '\0');
    result = runMidiscan({"--files-from=-", "-0"}, nuls);
    EXPECT_EQ(record(a, "a") + record(walked, "b") + record(c, "c"), result.out);
    EXPECT_EQ(0, result.status);

    // A name that cannot be read is reported as an operand is, in the
    // list's order, and the scan goes on; "-" in a list read from standard
    // input has nothing to read.
    const std::string missing = scratchDir() + "/list/missing.mid";
    const std::string mixed = writeScratchFile("list/mixed.txt", missing + "\n-\n" + a + "\n");
    result = runMidiscan({"--files-from", "-"}, mixed);
    EXPECT_EQ(record(a, "a"), result.out);
    EXPECT_EQ("midiscan: " + escaped(missing) + ": No such file or directory" + kErrEnd +
                  "midiscan: -: standard input is the list of names" + std::string(kErrEnd),
              result.err);
    EXPECT_EQ(2, result.status);

    // A list that cannot be read ends the run before any input is read.
    const std::string absent = scratchDir() + "/list/absent.txt";
    result = runMidiscan({a, "--files-from=" + absent});
    EXPECT_EQ("", result.out);
    EXPECT_EQ("midiscan: " + escaped(absent) + ": No such file or directory" + kErrEnd, result.err);
    EXPECT_EQ(2, result.status);
}

#if !defined(_WIN32)
// With -0 a name is taken exactly: a line feed or a carriage return in it
// is part of the name.
TEST(ScanListTest, NulSeparatedNamesHoldAnyByte) {
    const std::string odd = writeScratchFile("list0/two\nlines\r.mid", str(file(1, 96, {text(0, 1, "x")})));
    const std::string list = writeScratchFile("list0/names", odd + '\0');
    const CommandResult result = runMidiscan({"-0", "--files-from=" + list});
    EXPECT_EQ(scratchDir() + "/list0/two\\nlines\\r.mid\t0\t0\t0.000000\ttext\tx\n", result.out);
    EXPECT_EQ(0, result.status);
}
#endif

// A list far longer than a command line is read in the one process.
TEST(ScanListTest, AHundredThousandNames) {
    const std::string song = writeScratchFile("many/song.mid", str(file(1, 96, {text(0, 1, "x")})));
    std::string names;
    for (int i = 0; i < 100000; ++i) names += song + "\n";
    const CommandResult result =
        runMidiscan({"--files-from=" + writeScratchFile("many/names.txt", names)});
    EXPECT_EQ(100000, std::count(result.out.begin(), result.out.end(), '\n'));
    EXPECT_EQ(0u, result.out.find(escaped(song) + "\t0\t0\t0.000000\ttext\tx\n"));
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

TEST(ScanOptionsTest, UsageErrorsHelpAndVersion) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string hint = std::string("Try 'midiscan --help' for more information.") + kErrEnd;
    const Case cases[] = {
        {{"-t", "lyrics"}, 2, "midiscan: unknown type 'lyrics'" + std::string(kErrEnd) + hint},
        {{"-t", "16"}, 2, "midiscan: unknown type '16'" + std::string(kErrEnd) + hint},
        {{"-e", "no-such-set"}, 2, "midiscan: unknown encoding 'no-such-set'" + std::string(kErrEnd) + hint},
        {{"-e", "auto:cp1258,no-such-set"}, 2,
         "midiscan: unknown encoding 'no-such-set'" + std::string(kErrEnd) + hint},
        {{"-e", "auto:"}, 2, "midiscan: no set given after 'auto:'" + std::string(kErrEnd) + hint},
        {{"--bogus"}, 2, "midiscan: unknown option '--bogus'" + std::string(kErrEnd) + hint},
        {{"--json", "--header"}, 2,
         "midiscan: --header is for the tab-separated output, not --json" + std::string(kErrEnd) + hint},
        // Two output formats: refused in either order, not the last one taken.
        {{"--lyrics", "--json"}, 2,
         "midiscan: --lyrics takes no --json, --hex, --header or --type" + std::string(kErrEnd) + hint},
        {{"--json", "--lyrics"}, 2,
         "midiscan: --lyrics takes no --json, --hex, --header or --type" + std::string(kErrEnd) + hint},
        // An empty item, wherever it stands.
        {{"-t", "text,"}, 2, "midiscan: empty item in --type 'text,'" + std::string(kErrEnd) + hint},
        {{"-t", ",text"}, 2, "midiscan: empty item in --type ',text'" + std::string(kErrEnd) + hint},
        {{"--type=text,,lyric"}, 2,
         "midiscan: empty item in --type 'text,,lyric'" + std::string(kErrEnd) + hint},
        {{"-t", ""}, 2, "midiscan: no type given to --type" + std::string(kErrEnd) + hint},
        // The same for every list: -e's sets and --track's numbers.
        {{"-e", ""}, 2, "midiscan: no encoding given to --encoding" + std::string(kErrEnd) + hint},
        {{"-e", "auto:latin1,"}, 2, "midiscan: empty item in --encoding 'latin1,'" + std::string(kErrEnd) + hint},
        {{"-e", "auto:,latin1"}, 2, "midiscan: empty item in --encoding ',latin1'" + std::string(kErrEnd) + hint},
        {{"--track="}, 2, "midiscan: no track given to --track" + std::string(kErrEnd) + hint},
        {{"--track=1,"}, 2, "midiscan: empty item in --track '1,'" + std::string(kErrEnd) + hint},
        {{"--track=65536"}, 2, "midiscan: unknown track '65536'" + std::string(kErrEnd) + hint},
        {{"--track=-1"}, 2, "midiscan: unknown track '-1'" + std::string(kErrEnd) + hint},
        // What the command line holds is escaped as a name is.
        {{"-t", "x\x1b[2J"}, 2, "midiscan: unknown type 'x\\x1b[2J'" + std::string(kErrEnd) + hint},
        // Standard input is read once: as a list or as an input.
        {{"--files-from=-", "-"}, 2,
         "midiscan: standard input is read once: as one list of names or as an input" +
             std::string(kErrEnd) + hint},
        {{"--files-from=-", "--files-from=-"}, 2,
         "midiscan: standard input is read once: as one list of names or as an input" +
             std::string(kErrEnd) + hint},
        {{"-0"}, 2, "midiscan: -0 goes with --files-from" + std::string(kErrEnd) + hint},
        // --lrc beside another output, or with a value it does not know.
        {{"--lrc=lines"}, 2, "midiscan: unknown value 'lines' for --lrc (only 'words')" + std::string(kErrEnd) + hint},
        {{"--lrc", "--lyrics"}, 2, "midiscan: --lrc takes no --lyrics" + std::string(kErrEnd) + hint},
        {{"--json", "--lrc=words"}, 2, "midiscan: --lrc takes no --json" + std::string(kErrEnd) + hint},
        {{"--lrc", "--hex"}, 2, "midiscan: --lrc takes no --hex" + std::string(kErrEnd) + hint},
        {{"--lrc", "--header"}, 2, "midiscan: --lrc takes no --header" + std::string(kErrEnd) + hint},
        {{"--lrc", "-t", "lyric"}, 2, "midiscan: --lrc takes no --type" + std::string(kErrEnd) + hint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        const CommandResult result = runMidiscan(c.args);
        EXPECT_EQ("", result.out);
        EXPECT_EQ(c.err, result.err);
        EXPECT_EQ(c.status, result.status);
    }
    const CommandResult version = runMidiscan({"--version"});
    EXPECT_EQ("midiscan " MIDISCAN_VERSION, version.out.substr(0, version.out.find_first_of("\r\n")));
    EXPECT_EQ(0, version.status);
    const CommandResult help = runMidiscan({"--help"});
    EXPECT_EQ(0u, help.out.find("Usage: midiscan [OPTION]... [FILE|DIR]..."));
    EXPECT_EQ(0, help.status);
    // "--" ends the options: a file may be called "--json".
    writeScratchFile("opts/--json", str(file(1, 96, {text(0, 1, "x")})));
#if defined(_WIN32)
    const char *changeDir = "cd /d ";
#else
    const char *changeDir = "cd ";
#endif
    const CommandResult dashes =
        runShell(changeDir + shellQuote(scratchDir() + "/opts") + " && MIDISCAN -- --json");
    EXPECT_EQ("--json\t0\t0\t0.000000\ttext\tx\n", dashes.out);
}

#if !defined(_WIN32)
TEST(ScanWalkTest, LinksToDirectoriesAreNotFollowed) {
    const std::string dir = scratchDir() + "/links";
    writeScratchFile("links/real/a.mid", str(file(1, 96, {text(0, 1, "a")})));
    fs::create_directory_symlink(dir + "/real", dir + "/link");
    fs::create_symlink(dir + "/real/a.mid", dir + "/b.mid");
    const CommandResult result = runMidiscan({dir});
    EXPECT_EQ(dir + "/b.mid\t0\t0\t0.000000\ttext\ta\n" + dir + "/real/a.mid\t0\t0\t0.000000\ttext\ta\n",
              result.out);
}

// A path's bytes that are not valid UTF-8: \xHH in TSV, U+FFFD in JSON.
TEST(ScanWalkTest, PathBytesThatAreNotUtf8) {
    const std::string path = writeScratchFile("paths/caf\xE9\t.mid", str(file(1, 96, {text(0, 1, "x")})));
    const std::string dir = scratchDir() + "/paths";
    EXPECT_EQ(dir + "/caf\\xe9\\t.mid\t0\t0\t0.000000\ttext\tx\n", runMidiscan({dir}).out);
    EXPECT_NE(std::string::npos, runMidiscan({"--json", dir})
                                     .out.find("{\"file\":\"" + dir + "/caf\xEF\xBF\xBD\\t.mid\","));
}

TEST(ScanFailureTest, OutputThatCannotBeWritten) {
    const std::string song = writeScratchFile("out/song.mid", str(file(1, 96, {text(0, 1, "x")})));
    const std::string q = shellQuote(song);
    // A full disk.
    CommandResult result = runShell("MIDISCAN " + q + " > /dev/full");
    EXPECT_EQ("midiscan: write error: No space left on device\n", result.err);
    EXPECT_EQ(2, result.status);
    // A closed pipe, with SIGPIPE ignored and at its default. Many lines, so
    // that the writes go on after the reader has gone.
    Bytes many;
    for (int i = 0; i < 20000; ++i) many = many + text(0, 1, "a line of text");
    const std::string big = shellQuote(writeScratchFile("out/big.mid", str(file(1, 96, {many}))));
    result = runShell("bash -c \"trap '' PIPE; MIDISCAN " + big + " | head -c 1 >/dev/null; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ("midiscan: write error: Broken pipe\n", result.err);
    EXPECT_EQ(2, result.status);
    result = runShell("bash -c \"MIDISCAN " + big + " | head -c 1 >/dev/null; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ("", result.err);
    EXPECT_EQ(128 + 13, result.status);  // SIGPIPE, as cat ends
}
#endif

}  // namespace
