// midiscan --summary: one record per input, through the built binary.
#include "case_name.h"
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

#if defined(_WIN32)
constexpr const char *kErrEnd = "\r\n";
#else
constexpr const char *kErrEnd = "\n";
#endif

// Each track's events, then an end of track `endDelta` ticks after them.
Bytes file(int format, int division, std::initializer_list<Bytes> tracks, uint32_t endDelta = 0) {
    Bytes out = mthd(format, static_cast<int>(tracks.size()), division);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack(endDelta));
    return out;
}

// A label as TSV and JSON write it: Windows paths hold backslashes.
std::string escaped(const std::string &label) {
    std::string out;
    for (char c : label) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// One row: a file, the options, and its record after the FILE field (TSV);
// run on a named file and through standard input.
struct SummaryCase {
    const char *name;
    Bytes input;
    std::vector<std::string> args;
    std::string record;  // STATUS ... MESSAGE
    int status = 0;
    std::string err = "";  // the message after "midiscan: LABEL: "
};

class SummaryTest : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(SummaryTest, NamedFileAndStandardInput) {
    const SummaryCase &c = GetParam();
    const std::string path = writeScratchFile(std::string("summary/") + c.name + ".mid", str(c.input));
    for (bool fromStdin : {false, true}) {
        SCOPED_TRACE(fromStdin ? "standard input" : "named file");
        std::vector<std::string> args = {"--summary"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!fromStdin) args.push_back(path);
        const std::string label = fromStdin ? "-" : path;
        const CommandResult result = runMidiscan(args, fromStdin ? path : "");
        EXPECT_EQ(escaped(label) + "\t" + c.record + "\n", result.out);
        EXPECT_EQ(c.err.empty() ? "" : "midiscan: " + escaped(label) + ": " + c.err + kErrEnd, result.err);
        EXPECT_EQ(c.status, result.status);
    }
}

// The latin1 letters of a track name, in a file whose lyrics are ASCII.
const Bytes kLatin1Name = file(1, 96, {text(0, 3, "Caf\xE9 cr\xE8me, \x93quoted\x94") + text(0, 5, "la")});

const SummaryCase kCases[] = {
    // Format 1: the first track's tempo map times every track; the latest
    // track's end is the length, its end-of-track event included.
    {"LatestTrackOnTheFirstTracksMap",
     file(1, 100, {tempo(0, 1000000) + text(100, 3, "a"), text(100, 1, "b") + text(100, 1, "c")}, 50),
     {}, "ok\t1\t2\t100\t2.500000\t3\tASCII\ta\t0\t"},
    // Format 2: each track's own map; the latest in seconds is not the one
    // with the most ticks.
    {"Format2LatestInSeconds",
     file(2, 100, {tempo(0, 2000000) + text(100, 1, "a"), text(300, 1, "b")}),
     {}, "ok\t2\t2\t100\t2.000000\t2\tASCII\t\t0\t"},
    {"SmpteDivisionAsTheHeaderGivesIt", file(0, 0xE728, {text(100, 1, "x")}), {},
     "ok\t0\t1\t59176\t0.100000\t1\tASCII\t\t0\t"},
    {"DivisionZeroHasNoTime", file(1, 0, {text(7, 1, "x")}), {}, "ok\t1\t1\t0\t\t1\tASCII\t\t0\t"},
    // Past 32 bits of ticks: three deltas of 2^31 - 1.
    {"TicksPast32Bits",
     file(0, 96, {text(0x7FFFFFFF, 1, "a") + text(0x7FFFFFFF, 1, "b") + text(0x7FFFFFFF, 1, "c")}), {},
     "ok\t0\t1\t96\t33554431.984375\t3\tASCII\t\t0\t"},
    // A delta of five bytes above 0x7FFFFFFF reads as negative: the track
    // ends at tick 480, after its text at 960.
    {"LatestBeforeANegativeDelta", file(0, 96, {text(960, 1, "a")} , static_cast<uint32_t>(-480)), {},
     "ok\t0\t1\t96\t5.000000\t1\tASCII\t\t0\t"},
    {"NoTexts", file(0, 96, {tempo(0, 250000)}, 384), {}, "ok\t0\t1\t96\t1.000000\t0\t\t\t0\t"},
    // TEXTS and ENCODING are of the listed types; the set would be chosen
    // from every text.
    {"TypeFilterCountsAndSetsTheListedOnly", kLatin1Name, {"-t", "lyric"},
     "ok\t1\t1\t96\t0.000000\t1\tASCII\tCafé crème, “quoted”\t1\t"},
    {"Utf8", file(1, 96, {text(0, 5, "d\xC3\xA9j\xC3\xA0 vu")}), {}, "ok\t1\t1\t96\t0.000000\t1\tUTF-8\t\t1\t"},
    {"NamedSetForBytesAboveAscii", kLatin1Name, {"-e", "latin1"},
     "ok\t1\t1\t96\t0.000000\t2\tISO-8859-1\tCafé crème, quoted\t1\t"},
    {"NamedUtf8InAnySpelling", kLatin1Name, {"-e", "utf8"},
     "ok\t1\t1\t96\t0.000000\t2\tUTF-8\tCaf\xEF\xBF\xBD cr\xEF\xBF\xBDme, \xEF\xBF\xBDquoted\xEF\xBF\xBD\t1\t"},
    {"NamedSetWithAsciiTexts", file(1, 96, {text(0, 1, "plain")}), {"-e", "cp1251"},
     "ok\t1\t1\t96\t0.000000\t1\tASCII\t\t0\t"},
#if !defined(_WIN32)
    // A stateful set reads seven-bit bytes as other characters.
    {"NamedStatefulSetWithSevenBitTexts", file(1, 96, {text(0, 3, "\x1b$BF|K\\\x1b(B")}),
     {"-e", "iso-2022-jp"}, "ok\t1\t1\t96\t0.000000\t1\tISO-2022-JP\t日本\t0\t"},
#endif
    // TITLE as LRC's [ti:] has it (the first @T text or track name, the mark
    // taken off, else the first track's name); LYRICS the lines of text that
    // --lyrics writes, the empty line of a verse break left out.
    {"TitleAndLyricLines",
     file(1, 96, {text(0, 3, "Track") + text(0, 3, "@T My Song \x01") + text(0, 1, "@TArtist"),
                  text(0, 5, "one") + text(0, 5, "/two") + text(0, 5, "\\three") + text(0, 5, "/")}),
     {}, "ok\t1\t2\t96\t0.000000\t7\tASCII\tMy Song\t3\t"},
    // The lines of the first track with lyric events alone; with --track,
    // of the tracks chosen.
    {"LyricLinesOfTheTrackSung",
     file(1, 96, {text(0, 5, "one") + text(0, 5, "/two"), text(0, 5, "a") + text(0, 5, "/b") + text(0, 5, "/c")}),
     {}, "ok\t1\t2\t96\t0.000000\t5\tASCII\t\t2\t"},
    {"LyricLinesOfTheTracksChosen",
     file(1, 96, {text(0, 5, "one") + text(0, 5, "/two"), text(0, 5, "a") + text(0, 5, "/b") + text(0, 5, "/c")}),
     {"--track", "1"}, "ok\t1\t2\t96\t0.000000\t3\tASCII\t\t3\t"},
    {"TitleOfTheFirstTracksName", file(1, 96, {text(0, 1, "Words"), text(0, 3, "Not the title")}), {},
     "ok\t1\t2\t96\t0.000000\t2\tASCII\t\t0\t"},
    // Malformed: the texts and time as far as the reader went, here the
    // delta time read before the fault in the second track.
    {"FailsInTheSecondTrack",
     mthd(1, 2, 96) + mtrk(text(0, 3, "one") + endOfTrack(96)) +
         mtrk(text(48, 1, "two") + hex("83 00 ff 01 05 41")),
     {}, "malformed\t1\t2\t96\t2.250000\t2\tASCII\tone\t0\tpremature EOF", 1, "premature EOF"},
    {"NoHeader", ascii("hello"), {}, "malformed\t\t\t\t\t0\t\t\t0\tnot a MIDI file (no MThd header in its first 64 KiB)", 1,
     "not a MIDI file (no MThd header in its first 64 KiB)"},
    {"NoTracks", mthd(1, 0, 96), {}, "malformed\t1\t0\t96\t\t0\t\t\t0\tNo tracks!", 1, "No tracks!"},
    {"NoTrackRead", mthd(0, 1, 96) + ascii("MTrx"), {}, "malformed\t0\t1\t96\t\t0\t\t\t0\texpecting MTrk",
     1, "expecting MTrk"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SummaryTest, ::testing::ValuesIn(kCases), caseName<SummaryCase>);

// Under auto the set is the one the records would be decoded with.
TEST(SummaryEncodingTest, AutoNamesTheChosenSet) {
    const std::string path = writeScratchFile("summary-auto/latin1.mid", str(kLatin1Name));
    const CommandResult result = runMidiscan({"--summary", path});
    EXPECT_EQ(escaped(path) + "\tok\t1\t1\t96\t0.000000\t2\twindows-1252\tCafé crème, “quoted”\t1\t\n", result.out);
}

// auto settles on the first 256 KiB of a file's texts, ASCII ones included,
// though the summary holds only the others: a text of Latin-1 letters just
// past them is read in the set chosen before it (UTF-8), one just within
// them chooses the set.
TEST(SummaryEncodingTest, AutoSettlesWhereTheRecordsDo) {
    constexpr std::size_t kSample = 1 << 18;
    for (std::size_t filler : {kSample, kSample - 1}) {
        SCOPED_TRACE(filler);
        const std::string half(filler / 2, 'a');
        const Bytes track = text(0, 1, half) + text(0, 1, std::string(filler - half.size(), 'b')) +
                            text(0, 1, "c") + text(0, 5, "\xE9t\xE9");
        const std::string path = writeScratchFile("summary-bound/f.mid", str(file(1, 96, {track})));
        const CommandResult result = runMidiscan({"--summary", "-t", "lyric", path});
        EXPECT_EQ(escaped(path) + "\tok\t1\t1\t96\t0.000000\t1\t" +
                      (filler == kSample ? "UTF-8" : "windows-1252") + "\t\t1\t\n",
                  result.out);
    }
}

// JSON: the same fields, null where TSV leaves one empty; the header line
// names the TSV columns.
TEST(SummaryFormatTest, JsonAndHeader) {
    const std::string good = writeScratchFile("summary-json/good.mid", str(file(1, 96, {text(96, 1, "x")})));
    const std::string bad = writeScratchFile("summary-json/bad.mid", "hello");
    const std::string missing = scratchDir() + "/summary-json/missing.mid";
    const CommandResult json = runMidiscan({"--summary", "--json", good, bad, missing});
    EXPECT_EQ("{\"file\":\"" + escaped(good) +
                  "\",\"status\":\"ok\",\"format\":1,\"tracks\":1,\"division\":96,"
                  "\"seconds\":0.5,\"texts\":1,\"encoding\":\"ASCII\",\"title\":null,\"lyrics\":0,\"message\":\"\"}\n"
                  "{\"file\":\"" + escaped(bad) + "\","
                  "\"status\":\"malformed\",\"format\":null,\"tracks\":null,\"division\":null,"
                  "\"seconds\":null,\"texts\":0,\"encoding\":\"\",\"title\":null,\"lyrics\":0,"
                  "\"message\":\"not a MIDI file (no MThd header in its first 64 KiB)\"}\n"
                  "{\"file\":\"" + escaped(missing) +
                  "\",\"status\":\"unreadable\",\"format\":null,\"tracks\":null,\"division\":null,"
                  "\"seconds\":null,\"texts\":null,\"encoding\":null,\"title\":null,\"lyrics\":null,"
                  "\"message\":\"No such file or directory\"}\n",
              json.out);
    EXPECT_EQ(2, json.status);

    const CommandResult tsv = runMidiscan({"--summary", "--header", good});
    EXPECT_EQ("file\tstatus\tformat\ttracks\tdivision\tseconds\ttexts\tencoding\ttitle\tlyrics\tmessage\n" +
                  escaped(good) + "\tok\t1\t1\t96\t0.500000\t1\tASCII\t\t0\t\n",
              tsv.out);
}

// An input that cannot be opened or read gets its record with the system's
// reason, in its place among the others; the report on standard error and
// the exit status stay as they are.
TEST(SummaryFailureTest, UnreadableInputs) {
    const std::string dir = scratchDir() + "/summary-unreadable";
    const std::string good = writeScratchFile("summary-unreadable/a.mid", str(file(0, 96, {text(0, 1, "x")})));
    const std::string missing = dir + "/missing.mid";
    std::string expected = escaped(missing) + "\tunreadable\t\t\t\t\t\t\t\t\tNo such file or directory\n";
    std::string errors = "midiscan: " + escaped(missing) + ": No such file or directory" + kErrEnd;
    std::vector<std::string> args = {"--summary", missing};
#if defined(__linux__)
    // A file that opens and then fails its first read: memory at address 0.
    std::filesystem::create_directories(dir + "/walked");
    std::filesystem::create_symlink("/proc/self/mem", dir + "/walked/b.mid");
    writeScratchFile("summary-unreadable/walked/c.mid", str(file(0, 96, {text(0, 1, "x")})));
    args.push_back(dir + "/walked");
    expected += dir + "/walked/b.mid\tunreadable\t\t\t\t\t0\t\t\t0\tInput/output error\n" + dir +
                "/walked/c.mid\tok\t0\t1\t96\t0.000000\t1\tASCII\t\t0\t\n";
    errors += "midiscan: " + dir + "/walked/b.mid: Input/output error\n";
#endif
    args.push_back(good);
    expected += escaped(good) + "\tok\t0\t1\t96\t0.000000\t1\tASCII\t\t0\t\n";
    const CommandResult result = runMidiscan(args);
    EXPECT_EQ(expected, result.out);
    EXPECT_EQ(errors, result.err);
    EXPECT_EQ(2, result.status);
}

TEST(SummaryOptionsTest, NotWithLyricsLrcOrHex) {
    const std::string hint = std::string("Try 'midiscan --help' for more information.") + kErrEnd;
    const std::pair<const char *, const char *> cases[] = {
        {"--lyrics", "--summary takes no --lyrics or --hex"},
        {"--hex", "--summary takes no --lyrics or --hex"},
        {"--lrc", "--lrc takes no --summary"},
    };
    for (const auto &[other, message] : cases) {
        SCOPED_TRACE(other);
        const CommandResult result = runMidiscan({"--summary", other});
        EXPECT_EQ("", result.out);
        EXPECT_EQ(std::string("midiscan: ") + message + kErrEnd + hint, result.err);
        EXPECT_EQ(2, result.status);
    }
}

}  // namespace
