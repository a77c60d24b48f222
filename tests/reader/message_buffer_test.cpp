// The message buffer: growth by doubling, reuse, and a heap that fails.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <cstring>
#include <vector>

namespace {

std::vector<std::size_t> g_allocations;
std::size_t g_carried = 0;
bool g_heapFails = false;

// The heap as the buffer sees it, counting the sizes it is asked for and the
// stored bytes that each resize must carry over to the new block.
void *countingResize(void *block, std::size_t size) {
    if (g_heapFails) return nullptr;
    g_allocations.push_back(size);
    g_carried += static_cast<std::size_t>(mf_msgUsed);
    return std::realloc(block, size);
}

class MessageBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetReader();
        installRecorder();
        g_allocations.clear();
        g_carried = 0;
        g_heapFails = false;
        mf_resizeBlock = countingResize;
        mf_msgReset();
    }
    void TearDown() override { mf_resizeBlock = std::realloc; }

    // Drops the block, as if no byte had been stored yet in this process.
    static void freshBuffer() {
        std::free(mf_msgBuffer);
        mf_msgBuffer = nullptr;
        mf_msgCapacity = 0;
    }

    static void add(int count, int first = 0) {
        for (int i = 0; i < count; ++i) mf_msgAdd(first + i);
    }
};

TEST_F(MessageBufferTest, GrowsByDoublingAndKeepsTheStoredBytes) {
    freshBuffer();

    add(128);
    EXPECT_EQ(128, mf_msgCapacity);
    add(1, 128);  // the 129th byte moves the data
    EXPECT_EQ(256, mf_msgCapacity);
    add(1000, 129);
    EXPECT_EQ(2048, mf_msgCapacity);
    EXPECT_EQ((std::vector<std::size_t>{128, 256, 512, 1024, 2048}), g_allocations);
    ASSERT_EQ(1129, mf_msgLength());
    for (int i = 0; i < 1129; ++i) ASSERT_EQ(i & 0xFF, mf_msgData()[i]) << "at " << i;
}

TEST_F(MessageBufferTest, ResetKeepsTheBlockAndASufficientBlockIsReused) {
    add(300);
    const unsigned char *block = mf_msgData();
    const int32_t capacity = mf_msgCapacity;
    g_allocations.clear();

    mf_msgReset();
    EXPECT_EQ(0, mf_msgLength());
    EXPECT_EQ(block, mf_msgData());
    add(200);
    EXPECT_TRUE(g_allocations.empty());
    EXPECT_EQ(capacity, mf_msgCapacity);
}

// Doubling carries each stored byte over fewer than once on average: the
// bytes carried by all growths together stay below the bytes collected.
TEST_F(MessageBufferTest, CollectingNBytesCopiesLinearly) {
    freshBuffer();
    constexpr std::size_t kBytes = std::size_t{1} << 20;
    add(static_cast<int>(kBytes));
    ASSERT_GT(g_allocations.size(), 10u);
    EXPECT_LT(g_carried, kBytes);
    EXPECT_EQ(0, mf_msgCapacity % 128);
}

// Past 2 MiB the block's pages are advised to be huge: the advice must not
// cost a stored byte, through every growth that follows.
TEST_F(MessageBufferTest, ALargeBlockKeepsEveryByte) {
    freshBuffer();
    constexpr int kBytes = (5 << 20) + 3;
    add(kBytes, 1);
    EXPECT_EQ(8 << 20, mf_msgCapacity);
    ASSERT_EQ(kBytes, mf_msgLength());
    for (int i = 0; i < kBytes; ++i) ASSERT_EQ((1 + i) & 0xFF, mf_msgData()[i]) << "at " << i;
}

// Both growths fail alike: the first, from no block, and a later one, which
// resizes the block holding the stored bytes.
TEST_F(MessageBufferTest, AFailingHeapFailsTheReadAndLeavesTheBufferIntact) {
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first growth" : "later growth");
        g_heapFails = false;
        mf_msgReset();
        if (first) {
            freshBuffer();
        } else {
            add(mf_msgCapacity == 0 ? 128 : mf_msgCapacity, 7);  // full
        }
        const unsigned char *block = mf_msgData();
        const int32_t capacity = mf_msgCapacity;
        const int32_t used = mf_msgLength();
        g_heapFails = true;
        EXPECT_EQ(mf_errOutOfMemory, failureText([] { mf_msgAdd(1); }));
        EXPECT_EQ(block, mf_msgData());
        EXPECT_EQ(capacity, mf_msgCapacity);
        ASSERT_EQ(used, mf_msgLength());
        for (int i = 0; i < used; ++i) ASSERT_EQ((7 + i) & 0xFF, mf_msgData()[i]) << "at " << i;
    }
}

TEST_F(MessageBufferTest, AFailingHeapFailsAReadWithOutOfMemory) {
    freshBuffer();
    g_heapFails = true;
    const Bytes big = varlen(0) + Bytes{0xFF, 0x01} + varlen(100000) + Bytes(100000, 'a');
    EXPECT_EQ("off=14 t=0 header 1 1 96\n"
              "off=22 t=0 track_start left=100006\n" +
                  failsAt(29, mf_errOutOfMemory),
              readTrace(smf({big})));
}

// What the error hook sees when the heap fails.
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
std::ostream &operator<<(std::ostream &out, const AtError &e) {
    return out << e.text << ", left " << e.left << ", t " << e.time << ", t64 " << e.time64 << ", read " << e.read;
}
AtError g_atError;

// Whichever growth fails, the first (from no block) or a later one (from the
// first block of 128 bytes), for an event of each kind that collects data,
// after a delta time that is not 0: the error hook sees the count, both
// times and the bytes consumed as through Mf_getc, at every block size and
// with the input split in two at every offset.
TEST_F(MessageBufferTest, AFailingHeapShowsTheStateAtEveryBlockSize) {
    const Bytes data(300, 0x21);
    struct File {
        const char *name;
        Bytes bytes;
        int join;
    };
    const File files[] = {
        {"text", smf({hex("00 90 3c 40  83 60 3c 00") + meta(0x81, 0x01, data)}), 0},
        {"sequencer", smf({hex("05 c0 01") + meta(0x60, 0x7f, data)}), 0},
        {"sysex", smf({hex("10 90 3c 40  83 00 f0") + varlen(301) + data + hex("f7")}), 0},
        {"escape", smf({hex("10 90 3c 40  07 f7") + varlen(300) + data}), 0},
        {"continuation", smf({hex("00 f0 03 01 02 03  82 00 f7") + varlen(300) + data}), 1},
    };
    for (const bool first : {true, false}) {
        for (const File &file : files) {
            SCOPED_TRACE(std::string(file.name) + (first ? ", first growth" : ", later growth"));
            const auto readFailing = [&](const BlockSizes &how) {
                freshBuffer();
                mf_msgReset();
                g_heapFails = false;
                if (!first) mf_msgAdd(0);  // the first block
                mf_msgReset();
                g_heapFails = true;
                resetReader();
                Mf_joinSysex = file.join;
                useInput(file.bytes, how);
                g_atError = {};
                Mf_onError = [](const char *text) {
                    g_atError = {text, Mf_bytesLeft, Mf_currentTime, Mf_currentTime64, bytesRead()};
                    throw ReadFailed{text};
                };
                try {
                    mf_readFile();
                } catch (const ReadFailed &) {
                }
                g_heapFails = false;
                return g_atError;
            };
            const AtError perByte = readFailing(kPerByte);
            ASSERT_EQ(mf_errOutOfMemory, perByte.text);
            for (std::size_t size = 1; size <= file.bytes.size(); ++size) {
                ASSERT_EQ(perByte, readFailing({"blocks", {size}})) << "blocks of " << size;
                ASSERT_EQ(perByte, readFailing({"split", {size, SIZE_MAX}})) << "split at " << size;
            }
        }
    }
}

TEST_F(MessageBufferTest, TheCountersBoundTheBuffer) {
    // A buffer at the largest capacity the counters allow cannot grow; the
    // block is never touched.
    unsigned char *const savedBuffer = mf_msgBuffer;
    const int32_t savedCapacity = mf_msgCapacity;
    mf_msgCapacity = mf_msgMaxCapacity;
    mf_msgUsed = mf_msgMaxCapacity;
    EXPECT_EQ(mf_errOutOfMemory, failureText([] { mf_msgAdd(0); }));
    EXPECT_TRUE(g_allocations.empty());
    mf_msgBuffer = savedBuffer;
    mf_msgCapacity = savedCapacity;
    mf_msgReset();
}
static_assert(mf_msgMaxCapacity % 128 == 0);

// Before any byte of the process has been stored there is no block: an empty
// event reaches its hook with length 0 and a null pointer. A fresh process
// is needed for that, hence the death-test child.
TEST(MessageBufferDeathTest, EmptyEventBeforeAnyDataGetsANullPointer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            resetReader();
            useInput(smf({meta(0, 0x03, {}) + meta(0, 0x7F, {})}));
            Mf_onText = [](int, int length, const unsigned char *data) {
                if (length != 0 || data != nullptr) std::exit(3);
            };
            Mf_onSequencerSpecific = [](int length, const unsigned char *data) {
                if (length != 0 || data != nullptr) std::exit(4);
            };
            mf_readFile();
            std::exit(mf_msgData() == nullptr ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// A message of 1 to 7 bytes may be read as one word of 8: the block holds
// them, from the first event of the process on (which the sanitizer build
// checks), and the first block's bytes past the message are 0.
TEST(MessageBufferDeathTest, AShortMessageCanBeReadAsOneWord) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            resetReader();
            useInput(smf({meta(0, 0x01, {'a'}) + meta(0, 0x05, {'b', 'c', 'd', 'e', 'f', 'g', 'h'}) +
                          meta(0, 0x7F, {1, 2, 3})}));
            static int texts = 0;
            Mf_onText = [](int, int length, const unsigned char *data) {
                unsigned char word[8];
                std::memcpy(word, data, sizeof word);
                if (texts++ == 0 && (length != 1 || word[0] != 'a' ||
                                     std::count(word + 1, word + 8, 0) != 7))
                    std::exit(3);
            };
            Mf_onSequencerSpecific = [](int length, const unsigned char *data) {
                unsigned char word[8];
                std::memcpy(word, data, sizeof word);
                if (length != 3 || word[0] != 1 || word[2] != 3) std::exit(4);
            };
            mf_readFile();
            std::exit(texts == 2 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
