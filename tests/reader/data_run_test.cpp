// The data bytes of meta-events, system-exclusive messages and escape
// packets, which the track parser takes in groups (through Mf_getc) and in
// runs as long as the input block (through Mf_getBlock): every length around
// a group's size, a block's edge and the buffer's first growths must arrive
// whole and in order, the byte source must see the count fall by one per
// byte, and an input that ends anywhere inside the data must fail after
// exactly the bytes it has.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

Bytes g_input;
std::size_t g_position = 0;
std::vector<int32_t> g_countAtCall;  // Mf_bytesLeft as each call of the byte source found it
Bytes g_data;                        // what the event's hook was handed
int g_events = 0;
int32_t g_countAtEvent = 0;          // Mf_bytesLeft as the event's hook saw it
std::size_t g_readAtEvent = 0;       // the bytes consumed by then

int recordingGetc() {
    g_countAtCall.push_back(Mf_bytesLeft);
    return g_position < g_input.size() ? g_input[g_position++] : -1;
}

void keep(int length, const unsigned char *data) {
    g_data.assign(data, data + length);
    ++g_events;
    g_countAtEvent = Mf_bytesLeft;
    g_readAtEvent = bytesRead();
}

// Bytes that differ from their neighbours and take every value, so that a
// byte dropped, doubled or moved shows.
Bytes pattern(std::size_t length) {
    Bytes bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(static_cast<unsigned char>(i * 37 + 11));
    return bytes;
}

struct Kind {
    const char *name;
    Bytes head;  // the event's bytes ahead of its length
    Bytes lead;  // what the hook sees ahead of the data
};

const Kind kKinds[] = {
    {"text", hex("00 ff 01"), {}},
    {"sysex", hex("00 f0"), hex("f0")},
    {"escape", hex("00 f7"), {}},
};

constexpr std::size_t kLengths[] = {0,  1,  2,  7,   8,   9,   15,  16,  17,  23,  24,
                                    25, 63, 64, 127, 128, 129, 255, 256, 257, 300, 1000};

// Reads `file` with the three data hooks keeping what they are handed and
// returns the failure text ("" for none): through recordingGetc, or in
// blocks of the sizes given.
std::string readRecorded(const Bytes &file, const BlockSizes *blocks = nullptr) {
    resetReader();
    g_input = file;
    g_position = 0;
    g_countAtCall.clear();
    g_data.clear();
    g_events = 0;
    if (blocks != nullptr) {
        useInput(file, *blocks);
    } else {
        Mf_getc = recordingGetc;
    }
    Mf_onText = [](int, int length, const unsigned char *data) { keep(length, data); };
    Mf_onSysex = keep;
    Mf_onEscape = keep;
    return failureText(mf_readFile);
}

TEST(DataRunTest, EveryLengthArrivesWholeAndEachByteIsCountedOnce) {
    for (const Kind &kind : kKinds) {
        for (const std::size_t length : kLengths) {
            SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(length) + " bytes");
            const Bytes data = pattern(length);
            const Bytes events = kind.head + varlen(static_cast<uint32_t>(length)) + data;
            const Bytes file = mthd(0, 1, 96) + mtrk(events);
            ASSERT_EQ("", readRecorded(file));
            EXPECT_EQ(1, g_events);
            EXPECT_EQ(kind.lead + data, g_data);
            // One call per byte, none past the last track. The track's bytes
            // follow the 22 of the header and the track's tag and length: the
            // call for the k-th of them finds the count that the k before it
            // left.
            ASSERT_EQ(file.size(), g_countAtCall.size());
            const auto chunk = static_cast<int32_t>(events.size());
            for (std::size_t k = 0; k < events.size(); ++k)
                ASSERT_EQ(chunk - static_cast<int32_t>(k), g_countAtCall[22 + k]) << "at track byte " << k;
        }
    }
}

TEST(DataRunTest, AnInputEndingInsideTheDataFailsAfterTheBytesItHas) {
    for (const Kind &kind : kKinds) {
        for (const std::size_t length : {5u, 9u, 17u, 130u}) {
            const Bytes events = kind.head + varlen(static_cast<uint32_t>(length)) + pattern(length);
            const Bytes whole = mthd(0, 1, 96) + mtrk(events);
            for (std::size_t cut = 1; cut <= length; ++cut) {
                SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(length) + " bytes, " +
                             std::to_string(cut) + " missing");
                const Bytes file(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
                ASSERT_EQ(mf_errPrematureEof, readRecorded(file));
                EXPECT_EQ(0, g_events);
                // Every byte was asked for once, and the end once.
                EXPECT_EQ(file.size() + 1, g_countAtCall.size());
                EXPECT_EQ(static_cast<int32_t>(cut), Mf_bytesLeft);
            }
        }
    }
}

// From blocks, the count is stored only when a hook runs: the event's hook
// finds it used up (the event fills its chunk), and every byte consumed.
TEST(DataRunTest, EveryLengthArrivesWholeFromBlocksOfEverySize) {
    for (const BlockSizes &blocks : kBlockSizes) {
        for (const Kind &kind : kKinds) {
            for (const std::size_t length : kLengths) {
                SCOPED_TRACE(std::string(kind.name) + " of " + std::to_string(length) + " bytes, read " +
                             blocks.name);
                const Bytes data = pattern(length);
                const Bytes file = mthd(0, 1, 96) + mtrk(kind.head + varlen(static_cast<uint32_t>(length)) + data);
                ASSERT_EQ("", readRecorded(file, &blocks));
                EXPECT_EQ(1, g_events);
                EXPECT_EQ(kind.lead + data, g_data);
                EXPECT_EQ(0, g_countAtEvent);
                EXPECT_EQ(file.size(), g_readAtEvent);
                EXPECT_EQ(0u, Mf_blockUnread);
            }
        }
    }
}

TEST(DataRunTest, AnInputEndingInsideTheDataFailsAfterTheBytesItHasFromBlocks) {
    for (const BlockSizes &blocks : kBlockSizes) {
        for (const Kind &kind : kKinds) {
            const std::size_t length = 130;
            const Bytes whole = mthd(0, 1, 96) + mtrk(kind.head + varlen(length) + pattern(length));
            for (std::size_t cut = 1; cut <= length; ++cut) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(cut) + " missing, read " + blocks.name);
                const Bytes file(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
                ASSERT_EQ(mf_errPrematureEof, readRecorded(file, &blocks));
                EXPECT_EQ(0, g_events);
                EXPECT_EQ(static_cast<int32_t>(cut), Mf_bytesLeft);
                EXPECT_EQ(file.size(), bytesRead());
            }
        }
    }
}

// A continuation packet of 1 to 7 bytes, the short path that stores its data
// as one word, joined to a message that leaves 0 to 8 bytes of room in the
// buffer's block: the word must fit, or the packet must take the long way.
// A room test that is off writes past the block, which AddressSanitizer
// reports.
TEST(DataRunTest, AShortContinuationNearTheBuffersEnd) {
    std::vector<BlockSizes> sources{kPerByte};
    sources.insert(sources.end(), kBlockSizes.begin(), kBlockSizes.end());
    for (const BlockSizes &source : sources) {
        for (int32_t room = 0; room <= 8; ++room) {
            for (std::size_t length = 1; length <= 7; ++length) {
                SCOPED_TRACE(std::string("room ") + std::to_string(room) + ", a packet of " +
                             std::to_string(length) + ", read " + source.name);
                // Each read starts with no block, so that the message
                // gets the first one.
                std::free(mf_msgBuffer);
                mf_msgBuffer = nullptr;
                mf_msgCapacity = 0;
                const int32_t capacity = mf_msgFirstCapacity;
                Bytes first = pattern(static_cast<std::size_t>(capacity - room - 1));
                first.back() = 0x01;  // not 0xF7, which would end the message
                Bytes packet = pattern(length);
                packet.back() = 0xF7;
                const Bytes file = mthd(0, 1, 96) +
                                   mtrk(hex("00 f0") + varlen(static_cast<uint32_t>(first.size())) + first +
                                        hex("00 f7") + varlen(static_cast<uint32_t>(packet.size())) + packet);
                resetReader();
                Mf_joinSysex = 1;
                useInput(file, source);
                static Bytes joined;
                joined.clear();
                Mf_onSysex = [](int n, const unsigned char *data) { joined.assign(data, data + n); };
                ASSERT_EQ("", failureText(mf_readFile));
                EXPECT_EQ(hex("f0") + first + packet, joined);
            }
        }
    }
}

}  // namespace
