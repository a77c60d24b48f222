// The block source beyond the case tables, which read every case in blocks
// (trace_cases_test.cpp): which source is used, what Mf_blockUnread holds
// after a read and when a hook leaves it, and a source that sends few bytes
// at a time, as a pipe does.
#include "failure.h"
#include "midi_reader.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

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

}  // namespace
