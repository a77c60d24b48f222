// The data bytes of meta-events, system-exclusive messages and escape
// packets, which the track parser takes in groups: every length around a
// group's size and the buffer's first growths must arrive whole and in order,
// the byte source must see the count fall by one per byte, and an input that
// ends anywhere inside the data must fail after exactly the bytes it has.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

Bytes g_input;
std::size_t g_position = 0;
std::vector<int32_t> g_countAtCall;  // Mf_bytesLeft as each call of the byte source found it
Bytes g_data;                        // what the event's hook was handed
int g_events = 0;

int recordingGetc() {
    g_countAtCall.push_back(Mf_bytesLeft);
    return g_position < g_input.size() ? g_input[g_position++] : -1;
}

void keep(int length, const unsigned char *data) {
    g_data.assign(data, data + length);
    ++g_events;
}

// Bytes that differ from their neighbours and take every value, so that a
// byte dropped, doubled or moved shows.
Bytes pattern(std::size_t length) {
    Bytes bytes(length);
    for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(i * 37 + 11);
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
// returns the failure text ("" for none).
std::string readRecorded(const Bytes &file) {
    resetReader();
    g_input = file;
    g_position = 0;
    g_countAtCall.clear();
    g_data.clear();
    g_events = 0;
    Mf_getc = recordingGetc;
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

}  // namespace
