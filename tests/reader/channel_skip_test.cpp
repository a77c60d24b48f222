// The skip of channel runs (reader/channel_skip.*) changes nothing that a
// hook can see: every read from blocks, through each fill that this build
// and processor run and with the skip off, gives the trace of the general
// path (the reading through Mf_getc, which never skips), with no channel
// hook installed, as a text lister installs none. Each input is read split
// into two blocks at every offset, in blocks of one byte, and whole.
#include "case_name.h"
#include "channel_skip.h"
#include "midi_reader.h"
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The trace without the channel hooks' lines.
std::string withoutChannelLines(const std::string &trace) {
    std::istringstream in(trace);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        bool channel = false;
        for (const char *name :
             {" note_off ", " note_on ", " key_pressure ", " controller ", " program ", " channel_pressure ", " pitch_bend "})
            channel = channel || line.find(name) != std::string::npos;
        if (!channel) out += line + "\n";
    }
    return out;
}

struct Settings {
    int join = 0;
    int skipLeading = 0;
    int keep = 0;
    Channels channels = Channels::none;
};

// The block patterns that every input is read in: two blocks split at
// every offset, blocks of one byte, the whole input.
std::vector<BlockSizes> everySplit(const Bytes &input) {
    std::vector<BlockSizes> splits{{"blocks_of_1", {1}}, {"whole_input", {SIZE_MAX}}};
    for (std::size_t offset = 1; offset < input.size(); ++offset)
        splits.push_back({"split", {offset, SIZE_MAX}});
    return splits;
}

// Reads `input` through every path and split and returns the first read
// that differs from the general path's, described, or "".
std::string firstDifference(const Bytes &input, const Settings &settings) {
    const std::string reference = readTrace(input, settings.join, settings.skipLeading, settings.keep, kPerByte,
                                            settings.channels);
    for (const std::string &path : skipPaths()) {
        useSkipPath(path);
        for (const BlockSizes &how : everySplit(input)) {
            const std::string trace =
                readTrace(input, settings.join, settings.skipLeading, settings.keep, how, settings.channels);
            if (trace != reference) {
                useSkipPath("");
                return "path " + path + ", " + how.name + " at " + std::to_string(how.sizes.front()) +
                       ", join " + std::to_string(settings.join) + ", keep " + std::to_string(settings.keep) +
                       ":\n" + trace + "general path:\n" + reference;
            }
        }
    }
    useSkipPath("");
    return "";
}

// Bytes after the file, channel messages under running status, so that a
// block holds the skip's reach at the file's last events, and an input that
// ends too soon runs on into a long run.
const Bytes kPadding = [] {
    Bytes bytes = hex("00 90 3c 40");
    for (int i = 0; i < 40; ++i) bytes = bytes + hex("01 3c 40");
    return bytes;
}();

// ---- The trace tables through the skip --------------------------------------

class SkipTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(SkipTraceTest, GivesTheGeneralPathsTrace) {
    const TraceCase &c = GetParam();
    Settings settings;
    settings.skipLeading = (c.settings & kSkip) != 0;
    std::vector<int> joins{(c.settings & kJoin) != 0};
    if (c.settings & kEitherJoin) joins = {0, 1};
    std::vector<int> keeps{0, 1};
    if (c.settings & kStrict) keeps = {0};
    if (c.settings & kKeep) keeps = {1};
    for (const int join : joins) {
        for (const int keep : keeps) {
            settings.join = join;
            settings.keep = keep;
            // The general path's trace is the table's without channel hooks.
            ASSERT_EQ(withoutChannelLines(c.trace),
                      readTrace(c.input, join, settings.skipLeading, keep, kPerByte, Channels::none));
            for (const Bytes &input : {c.input, c.input + kPadding}) {
                const std::string difference = firstDifference(input, settings);
                ASSERT_EQ("", difference);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Framing, SkipTraceTest, ::testing::ValuesIn(kFramingCases), caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(Track, SkipTraceTest, ::testing::ValuesIn(kTrackCases), caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(FramedTrack, SkipTraceTest, ::testing::ValuesIn(kFramedTrackCases), caseName<TraceCase>);

// ---- The window's boundaries ---------------------------------------------------

// Filler events under running status 0x90, with delta times of one byte and
// of two, so that a time taken wrongly shows in the sum.
Bytes filler(std::size_t count) {
    static const char *const kEvents[] = {"01 3c 40", "7f 3d 00", "00 3e 41", "81 00 3f 7f", "ff 7f 40 01"};
    Bytes bytes;
    for (std::size_t i = 0; i < count; ++i) bytes = bytes + hex(kEvents[i % 5]);
    return bytes;
}

struct Feature {
    const char *name;
    Bytes events;  // after the filler, under running status 0x90
};

void PrintTo(const Feature &feature, std::ostream *out) { *out << feature.name; }

// What stands at a place that the sweep below moves across the window's
// edges and the block's ends.
const Feature kFeatures[] = {
    {"TwoByteDeltaAndStatusStraddle", hex("81 7f 91 3c 40  83 01 c2 05  82 00 06")},
    {"DeltaOfThreeBytes", hex("81 80 00 3c 40  00 3d 40")},
    {"DeltaOfFourBytes", hex("81 80 80 00 3c 40  00 3d 40")},
    {"LongestDeltaBeforeAChannelStatus", hex("ff ff ff 7f 92 3c 40")},
    // Every bit of the status byte changes, and the last status is one of
    // two data bytes, under which the filler after it runs on.
    {"EveryStatusBitChanges", hex("00 9f 3c 40  01 80 3c 40  02 ef 00 40  03 a0 3c 40  04 b7 07 64  05 98 3c 40")},
    {"StatusChanges", hex("02 c1 05  03 07  04 b2 07 64  05 08 09  06 d3 10  07 11  07 e4 00 40  08 01 02  09 a5 3c 10")},
    {"DataBytesWithTheirTopBitSet", hex("00 90 90 f0  01 ff 80  02 c0 f7  03 80")},
    {"SysexThenRunningData", hex("00 f0 02 01 f7  00 3c 40  00 3d 40")},
    {"EscapeThenChannelStatus", hex("00 f7 01 f8  05 93 3c 40  00 3d 40")},
    {"MetaEventThenRunningData", hex("10 ff 01 02 61 62  20 3c 40  00 3d 40")},
    {"SystemByteBeginsNoEvent", hex("00 f1 01")},
    {"TempoThenProgram", hex("00 ff 51 03 07 a1 20  00 c4 05  01 06")},
};

// Filler events of exactly `bytes` bytes (6 or more), of three and four
// bytes each, with delta times of one byte and of two.
Bytes fillerOf(std::size_t bytes) {
    static const char *const kThree[] = {"01 3c 40", "7f 3d 00", "00 3e 41"};
    static const char *const kFour[] = {"81 00 3f 7f", "ff 7f 40 01"};
    const std::size_t fours = bytes % 3;
    Bytes out;
    for (std::size_t i = 0; i < fours; ++i) out = out + hex(kFour[i % 2]);
    for (std::size_t i = 0; i < (bytes - 4 * fours) / 3; ++i) out = out + hex(kThree[i % 3]);
    return out;
}

// The feature `offset` bytes after the skip's start (the end of a first
// event, which the general path reads and which sets the running status),
// so that the sweep of offsets from one window on puts it at every place of
// a window; then more filler, and a text whose time and count show what the
// events before it added up to.
Bytes sweptTrack(const Feature &feature, std::size_t offset) {
    return hex("00 90 3c 40") + fillerOf(offset) + feature.events + filler(30) + text(3, 1, "seen") + filler(4) +
           endOfTrack(2);
}

class SkipWindowTest : public ::testing::TestWithParam<Feature> {};

TEST_P(SkipWindowTest, AtEveryPlaceGivesTheGeneralPathsTrace) {
    const Feature &feature = GetParam();
    for (std::size_t offset = mf_skipWindow; offset < 2 * mf_skipWindow; ++offset) {
        const Bytes file = smf({sweptTrack(feature, offset)});
        // The text's hook installs the channel hooks, so that the running
        // status after it shows the one that the skip left.
        for (const int keep : {0, 1}) {
            for (const Channels channels : {Channels::none, Channels::fromText}) {
                Settings settings;
                settings.keep = keep;
                settings.channels = channels;
                const std::string difference = firstDifference(file, settings);
                ASSERT_EQ("", difference) << "at " << offset << " bytes from the skip's start";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Features, SkipWindowTest, ::testing::ValuesIn(kFeatures), caseName<Feature>);

// The chunk's end at every place of a run: the track's count ends after
// `cut` of its bytes, inside an event or between two, and a second track
// follows (whose tag is then misread, or read, alike).
TEST(SkipWindowTest, TheChunksEndAtEveryPlaceOfARun) {
    const Bytes events = hex("00 90 3c 40") + filler(50);
    const Bytes second = mtrk(text(1, 1, "second") + endOfTrack());
    for (std::size_t cut = 1; cut <= events.size(); ++cut) {
        const Bytes file = mthd(1, 2, 96) + mtrk(static_cast<uint32_t>(cut), events) + second;
        const Bytes exact = mthd(1, 2, 96) + mtrk(Bytes(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(cut))) + second;
        ASSERT_EQ("", firstDifference(file, {})) << "chunk of " << cut << " bytes";
        ASSERT_EQ("", firstDifference(exact, {})) << "chunk of " << cut << " bytes, cut there";
    }
}

// A run that the input ends in, wherever it ends: the error hook sees the
// count and the time as the general path leaves them.
TEST(SkipWindowTest, TheInputEndsAtEveryPlaceOfARun) {
    const Bytes file = smf({hex("00 90 3c 40") + filler(60) + endOfTrack()});
    for (std::size_t cut = 22; cut < file.size(); cut += 1) {
        const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        ASSERT_EQ("", firstDifference(part, {})) << "cut after " << cut << " bytes";
    }
}

// With the channel hooks installed the skip is never taken: every message
// reaches its hook, in runs long enough for the skip.
TEST(SkipWindowTest, ChannelHooksSeeEveryMessage) {
    Settings settings;
    settings.channels = Channels::every;
    for (const Feature &feature : kFeatures) {
        SCOPED_TRACE(feature.name);
        ASSERT_EQ("", firstDifference(smf({sweptTrack(feature, 60)}), settings));
    }
}

// A channel hook set by another hook (a text's), or by the block source as it
// hands out the block after `offset`, counts from the next message on, in the
// middle of a long run: as through Mf_getc, when the source hands out the
// byte at `offset`.
std::size_t g_handedAt = 0;
std::size_t (*g_source)(const unsigned char **) = nullptr;
int (*g_getc)() = nullptr;
std::size_t g_bytes = 0;
std::vector<int> g_keys;
void keepKey(int, int key, int) { g_keys.push_back(key); }

TEST(SkipWindowTest, AChannelHookSetDuringARunCountsFromTheNextMessage) {
    Bytes events = hex("00 90 00 40");
    for (int key = 1; key < 100; ++key) events = events + Bytes{0x01, static_cast<unsigned char>(key), 0x40};
    const Bytes file = smf({events + text(0, 1, "x") + hex("00 90 64 40  00 65 40") + filler(40)});
    for (const std::string &path : skipPaths()) {
        useSkipPath(path);
        for (std::size_t offset = 23; offset < 22 + 4 + 99 * 3; offset += 5) {
            // Through Mf_getc, the hook is set as byte `offset` is handed out.
            resetReader();
            useInput(file);
            g_keys.clear();
            g_handedAt = offset;
            g_bytes = 0;
            g_getc = Mf_getc;
            Mf_getc = [] {
                if (g_bytes++ == g_handedAt) Mf_onNoteOn = keepKey;
                return g_getc();
            };
            ASSERT_EQ("", failureText(mf_readFile));
            const std::vector<int> perByte = g_keys;
            ASSERT_FALSE(perByte.empty());

            resetReader();
            useInput(file, {"split", {offset, SIZE_MAX}});
            g_keys.clear();
            g_source = Mf_getBlock;
            Mf_getBlock = [](const unsigned char **block) {
                if (blocksHandedOut() == 1) Mf_onNoteOn = keepKey;
                return g_source(block);
            };
            ASSERT_EQ("", failureText(mf_readFile));
            ASSERT_EQ(perByte, g_keys) << "path " << path << ", split at " << offset;

            // A text's hook sets it: every note after the text is seen.
            resetReader();
            useInput(file, {"split", {offset, SIZE_MAX}});
            g_keys.clear();
            Mf_onText = [](int, int, const unsigned char *) { Mf_onNoteOn = keepKey; };
            ASSERT_EQ("", failureText(mf_readFile));
            ASSERT_EQ(42u, g_keys.size()) << "path " << path << ", split at " << offset;
            ASSERT_EQ(100, g_keys.front());
        }
    }
    useSkipPath("");
}

// ---- Where the skip is taken ------------------------------------------------------

// The skip changes nothing that a hook can see, so that only its cost shows
// whether it runs where it pays and waits where it does not (a fault there
// passes every trace): the track parser is handed a fill that counts the
// windows it works out.
std::size_t g_windows = 0;
void countingFill(const unsigned char *at, mf_SkipTables &tables) {
    ++g_windows;
    mf_fillPortable(at, tables);
}

std::size_t windowsFilled(const Bytes &events, void (*noteOn)(int, int, int), std::size_t block) {
    resetReader();
    Mf_onNoteOn = noteOn;
    useInput(mtrk(events), {"blocks", {block}});
    mf_inTrack = false;
    mf_BlockInput input;
    mf_Skip skip;
    skip.fill = countingFill;
    g_windows = 0;
    mf_readTrack(input, &skip);
    return g_windows;
}

// A run of `count` filler events after a status, following a text (which
// ends the running status and has the next channel message looked at).
Bytes runAfterText(std::size_t count) { return text(0, 1, "x") + hex("00 90 3c 40") + filler(count); }

TEST(SkipTakenTest, LongRunsAreSkippedAndShortOnesWaitedOut) {
    struct Case {
        const char *name;
        Bytes events;
        std::size_t least, most;  // windows filled
        void (*noteOn)(int, int, int) = nullptr;
        std::size_t block = SIZE_MAX;  // the source's blocks
    };
    // A run of `bytes` bytes fills about one window per mf_skipWindow bytes,
    // and one more ahead of its end.
    const auto windows = [](std::size_t bytes) { return bytes / mf_skipWindow; };
    const Bytes dense = hex("00 90 3c 40") + filler(3000);
    const std::size_t denseLeast = windows(dense.size()) - 2, denseMost = windows(dense.size()) + 2;
    const std::size_t runs = 20, eachRun = runAfterText(400).size();
    constexpr std::size_t kBlock = 1024;
    Bytes betweenTexts;
    for (std::size_t i = 0; i < runs; ++i) betweenTexts = betweenTexts + runAfterText(400);
    // Lyrics: a syllable, three notes. Each try of the skip fills two windows
    // and is followed by the back-off's bytes without it.
    const std::size_t syllables = 1000;
    Bytes lyrics;
    for (std::size_t i = 0; i < syllables; ++i) lyrics = lyrics + runAfterText(2);
    const std::size_t backOff = static_cast<std::size_t>(mf_skipBackOff);
    const std::size_t lyricsMost = 2 * (lyrics.size() / backOff + 1);
    const Case cases[] = {
        {"a dense run", dense, denseLeast, denseMost},
        // After a long run the skip is tried again at once.
        {"runs between texts", betweenTexts, runs * (windows(eachRun) - 2), runs * (windows(eachRun) + 3)},
        {"lyrics", lyrics, 1, lyricsMost},
        // After the short runs it is tried again, within the back-off's bytes
        // of the long run's start.
        {"lyrics then a dense run", lyrics + runAfterText(3000), denseLeast - windows(backOff), lyricsMost + denseMost},
        // A channel hook that empties itself: the run after it is skipped.
        {"after a note hook that empties itself", dense, denseLeast, denseMost,
         [](int, int, int) { Mf_onNoteOn = nullptr; }},
        // In blocks: the general path reads each block's last reach of bytes,
        // the skip runs again in the next block.
        {"a dense run in blocks", dense, denseLeast - 2 * (dense.size() / kBlock + 1), denseMost, nullptr, kBlock},
    };
    for (const Case &c : cases) {
        const std::size_t filled = windowsFilled(c.events + endOfTrack(), c.noteOn, c.block);
        EXPECT_LE(c.least, filled) << c.name;
        EXPECT_GE(c.most, filled) << c.name;
    }
}

// ---- The fills ----------------------------------------------------------------------

// Every fill works out the portable fill's tables, entry for entry, on
// bytes that gather about the values where a byte's meaning changes.
TEST(SkipFillTest, EveryFillAgreesWithThePortableOne) {
    static const unsigned char kEdges[] = {0x00, 0x01, 0x7e, 0x7f, 0x80, 0x81, 0x8f, 0x90, 0xbf, 0xc0, 0xcf,
                                           0xd0, 0xdf, 0xe0, 0xef, 0xf0, 0xf7, 0xf8, 0xfe, 0xff};
    std::mt19937 random(28);
    std::vector<mf_SkipFill> fills;
    for (const std::string &path : skipPaths()) {
        useSkipPath(path);
        if (mf_SkipFill fill = mf_chooseSkipFill()) fills.push_back(fill);
    }
    useSkipPath("");
    ASSERT_FALSE(fills.empty());
    unsigned char bytes[mf_skipReach];
    for (int round = 0; round < 20000; ++round) {
        for (unsigned char &byte : bytes) {
            const auto pick = random() % 3;
            byte = pick == 0 ? static_cast<unsigned char>(random()) : kEdges[random() % sizeof kEdges];
        }
        mf_SkipTables expected;
        std::memset(&expected, 0, sizeof expected);
        mf_fillPortable(bytes, expected);
        for (const mf_SkipFill fill : fills) {
            mf_SkipTables tables;
            std::memset(&tables, 0, sizeof tables);
            fill(bytes, tables);
            for (std::size_t i = 0; i < mf_skipWindow; ++i) {
                const std::string at = std::string(mf_skipFillName(fill)) + " at " + std::to_string(i) + " of round " +
                                       std::to_string(round);
                ASSERT_EQ(expected.step[2 * i], tables.step[2 * i]) << at;
                ASSERT_EQ(expected.step[2 * i + 1], tables.step[2 * i + 1]) << at;
                ASSERT_EQ(expected.status[i], tables.status[i]) << at;
                ASSERT_EQ(expected.deltaLow[i], tables.deltaLow[i]) << at;
                ASSERT_EQ(expected.deltaHigh[i], tables.deltaHigh[i]) << at;
            }
        }
    }
}

// The portable fill's entries, by the bytes at a position: what the walk
// takes from a status byte, a running one, and what it leaves.
TEST(SkipFillTest, ThePortableFillsEntries) {
    struct Row {
        const char *bytes;
        unsigned countOne, countTwo;  // the entries: twice the bytes, and the change of count
        uint8_t status;
        unsigned delta;
    };
    const Row rows[] = {
        {"05 3c 40", 2 * 2, 2 * 3, 0, 5},                // running status
        {"81 7f 3c 40", 2 * 3, 2 * 4, 0, 255},           // a delta of two bytes
        {"00 90 3c 40", 2 * 4 + 1, 2 * 4, 0x90, 0},      // to count two
        {"00 c0 05", 2 * 3, 2 * 3 - 1, 0xc0, 0},         // to count one
        {"00 e0 00 40", 2 * 4 + 1, 2 * 4, 0xe0, 0},      // pitch bend takes two
        {"ff 7f d0 05", 2 * 4, 2 * 4 - 1, 0xd0, 16383},  // the longest delta taken
        {"00 f0 01", 0, 0, 0, 0},                         // a system status
        {"00 ff 01", 0, 0, 0, 0},
        {"81 80 00", 0, 0, 0, 0},  // a delta of three bytes
    };
    for (const Row &row : rows) {
        Bytes bytes = hex(row.bytes);
        bytes.resize(mf_skipReach);
        mf_SkipTables tables;
        mf_fillPortable(bytes.data(), tables);
        EXPECT_EQ(row.countOne, tables.step[0]) << row.bytes;
        EXPECT_EQ(row.countTwo, tables.step[1]) << row.bytes;
        EXPECT_EQ(row.status, tables.status[0]) << row.bytes;
        if (row.countOne != 0) {
            EXPECT_EQ(row.delta, tables.deltaLow[0] | unsigned{tables.deltaHigh[0]} << 7u) << row.bytes;
        }
    }
}

// A name that the build or processor cannot run gives the portable fill, and
// no name the widest vector fill (or none: the skip off).
TEST(SkipFillTest, TheChoiceOfFill) {
    useSkipPath("off");
    EXPECT_EQ(nullptr, mf_chooseSkipFill());
    useSkipPath("no such fill");
    EXPECT_STREQ("portable", mf_skipFillName(mf_chooseSkipFill()));
    useSkipPath("");
    const std::string widest = skipPaths().back() == "portable" ? "off" : skipPaths().back();
    EXPECT_EQ(widest, mf_skipFillName(mf_chooseSkipFill()));
}

}  // namespace
