// The block source beyond the case tables, which read every case in blocks
// (trace_cases_test.cpp): which source is used, what Mf_blockUnread holds
// after a read and when a hook leaves it, and a source that sends few bytes
// at a time, as a pipe does.
#include "failure.h"
#include "midi_reader.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Stop {};

const Bytes kFile = smf({hex("00 90 3c 40  10 3c 00") + text(0, 1, "lyric text") + endOfTrack()});

TEST(BlockSourceTest, TheBlockSourceIsUsedAndMfGetcIsNotCalled) {
    resetReader();
    useInput(kFile, kBlockSizes.back());
    static bool called;
    called = false;
    Mf_getc = [] {
        called = true;
        return -1;
    };
    EXPECT_EQ("", failureText(mf_readFile));
    EXPECT_FALSE(called);
    EXPECT_EQ(kFile.size(), bytesRead());
}

TEST(BlockSourceTest, WithNeitherSourceTheReadFailsAsWithoutMfGetc) {
    resetReader();
    EXPECT_EQ(mf_errNoGetc, failureText(mf_readFile));
}

// The bytes after the last announced track stay unread, in whichever block
// they stand; after a read through Mf_getc there are none, whatever the last
// read left.
TEST(BlockSourceTest, BlockUnreadHoldsTheBytesAfterTheLastTrack) {
    const Bytes trailing = ascii("more bytes after the file");
    for (const BlockSizes &blocks : kBlockSizes) {
        SCOPED_TRACE(blocks.name);
        resetReader();
        useInput(kFile + trailing, blocks);
        ASSERT_EQ("", failureText(mf_readFile));
        EXPECT_EQ(kFile.size(), bytesRead());
    }
    resetReader();
    useInput(kFile + trailing, kBlockSizes.back());
    ASSERT_EQ("", failureText(mf_readFile));
    EXPECT_EQ(trailing.size(), Mf_blockUnread);
    useInput(kFile + trailing);
    ASSERT_EQ("", failureText(mf_readFile));
    EXPECT_EQ(0u, Mf_blockUnread);
}

// A hook that leaves by an exception leaves Mf_blockUnread as it saw it: the
// bytes behind its event.
TEST(BlockSourceTest, AHookThatLeavesFindsTheBytesBehindItsEventUnread) {
    const std::size_t afterFirstNote = 14 + 8 + 4;
    for (const BlockSizes &blocks : kBlockSizes) {
        SCOPED_TRACE(blocks.name);
        resetReader();
        useInput(kFile, blocks);
        static std::size_t seen;
        seen = 0;
        Mf_onNoteOn = [](int, int, int) {
            seen = bytesRead();
            throw Stop{};
        };
        EXPECT_THROW(mf_readFile(), Stop);
        EXPECT_EQ(afterFirstNote, seen);
        EXPECT_EQ(afterFirstNote, bytesRead());
    }
}

// Blocks of one byte each, as a slow pipe sends them: every event reaches its
// hook before the byte after it is asked for.
TEST(BlockSourceTest, EachEventReachesItsHookBeforeTheNextBlockIsAskedFor) {
    resetReader();
    useInput(kFile, kBlockSizes.front());
    static std::vector<std::size_t> handedAtEvent;
    handedAtEvent.clear();
    Mf_onNoteOn = [](int, int, int) { handedAtEvent.push_back(blocksHandedOut()); };
    Mf_onText = [](int, int, const unsigned char *) { handedAtEvent.push_back(blocksHandedOut()); };
    Mf_onEndOfTrack = [] { handedAtEvent.push_back(blocksHandedOut()); };
    ASSERT_EQ("", failureText(mf_readFile));
    EXPECT_EQ((std::vector<std::size_t>{26, 29, 43, 47}), handedAtEvent);
}

// A hook's variable is tested just before each call, however the bytes come:
// a channel hook set or emptied by another hook takes effect from the next
// event on, with no channel hook set before.
std::vector<int> g_keys;
void keepKey(int, int key, int) { g_keys.push_back(key); }

TEST(BlockSourceTest, AChannelHookSetOrEmptiedByAnotherHookCountsFromTheNextEvent) {
    const Bytes file = smf({hex("00 90 01 40  00 02 40") + text(0, 1, "x") + hex("00 90 03 40  00 c0 05  00 90 04 40") +
                            text(0, 1, "y") + hex("00 90 05 40")});
    std::vector<BlockSizes> sources{kPerByte};
    sources.insert(sources.end(), kBlockSizes.begin(), kBlockSizes.end());
    for (const BlockSizes &source : sources) {
        SCOPED_TRACE(source.name);
        resetReader();
        useInput(file, source);
        g_keys.clear();
        // The text "x" sets the note hook, and "y" empties it again.
        Mf_onText = [](int, int, const unsigned char *data) { Mf_onNoteOn = data[0] == 'x' ? keepKey : nullptr; };
        ASSERT_EQ("", failureText(mf_readFile));
        EXPECT_EQ((std::vector<int>{3, 4}), g_keys);
    }
}

// The track-start hook and the block source may set one too.
TEST(BlockSourceTest, AChannelHookSetByTheTrackStartOrTheBlockSourceCounts) {
    const Bytes file = smf({hex("00 90 01 40  00 02 40  00 03 40  00 04 40")});
    for (const BlockSizes &source : kBlockSizes) {
        SCOPED_TRACE(source.name);
        resetReader();
        useInput(file, source);
        g_keys.clear();
        Mf_onTrackStart = [] { Mf_onNoteOn = keepKey; };
        ASSERT_EQ("", failureText(mf_readFile));
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), g_keys);
    }
    // Blocks of one byte: the source sets the hook as it hands out the
    // third note's last byte.
    resetReader();
    useInput(file, kBlockSizes.front());
    static std::size_t (*source)(const unsigned char **);
    source = Mf_getBlock;
    Mf_getBlock = [](const unsigned char **block) {
        if (blocksHandedOut() == 22 + 4 + 3 + 2) Mf_onNoteOn = keepKey;
        return source(block);
    };
    g_keys.clear();
    ASSERT_EQ("", failureText(mf_readFile));
    EXPECT_EQ((std::vector<int>{3, 4}), g_keys);
}

// The error hook sees what it sees through Mf_getc, wherever the input ends:
// the count, both times and the bytes consumed, with every kind of event
// after a delta time that is not 0.
struct AtError {
    std::string text;
    int32_t left = 0;
    int32_t time = 0;
    int64_t time64 = 0;
    std::size_t read = 0;
    bool operator==(const AtError &o) const {
        return text == o.text && left == o.left && time == o.time && time64 == o.time64 && read == o.read;
    }
};
AtError g_atError;

AtError readCut(const Bytes &file, const BlockSizes &how) {
    resetReader();
    useInput(file, how);
    g_atError = {};
    Mf_onError = [](const char *text) {
        g_atError = {text, Mf_bytesLeft, Mf_currentTime, Mf_currentTime64, bytesRead()};
        throw ReadFailed{text};
    };
    try {
        mf_readFile();
    } catch (const ReadFailed &) {
    }
    return g_atError;
}

TEST(BlockSourceTest, WhereverTheInputEndsTheErrorHookSeesWhatItSeesPerByte) {
    const Bytes file = smf({hex("83 60 90 3c 40  81 00 3c 00  40 c0 05") + meta(0x7f, 0x01, ascii("a lyric")) +
                            hex("87 ff ff ff 7f f0 03 43 12 f7  60 f7 02 01 02") + endOfTrack(5)});
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        const AtError perByte = readCut(part, kPerByte);
        ASSERT_FALSE(perByte.text.empty());
        for (const BlockSizes &blocks : kBlockSizes) {
            const AtError fromBlocks = readCut(part, blocks);
            EXPECT_TRUE(perByte == fromBlocks)
                << "cut after " << cut << " bytes, read " << blocks.name << ": " << fromBlocks.text << " left "
                << fromBlocks.left << " t " << fromBlocks.time << " t64 " << fromBlocks.time64 << " read "
                << fromBlocks.read << ", per byte " << perByte.text << " left " << perByte.left << " t "
                << perByte.time << " t64 " << perByte.time64 << " read " << perByte.read;
        }
    }
}

// Before its first track a read's times are 0, whatever was set before it,
// also after a read that a hook left from inside a track.
TEST(BlockSourceTest, AfterAReadLeftInsideATrackTheHeaderDoesNotSetTheTime) {
    resetReader();
    useInput(kFile, kBlockSizes.back());
    Mf_onNoteOn = [](int, int, int) { throw Stop{}; };
    EXPECT_THROW(mf_readFile(), Stop);
    Mf_onNoteOn = nullptr;
    Mf_currentTime = 7;
    Mf_currentTime64 = 9;
    const Bytes cut(kFile.begin(), kFile.begin() + 10);
    useInput(cut, kBlockSizes.back());
    static int32_t time;
    static int64_t time64;
    Mf_onError = [](const char *text) {
        time = Mf_currentTime;
        time64 = Mf_currentTime64;
        throw ReadFailed{text};
    };
    EXPECT_THROW(mf_readFile(), ReadFailed);
    EXPECT_EQ(0, time);
    EXPECT_EQ(0, time64);
}

}  // namespace
