// The chunk count near its lowest value. Inside a track it only gets there
// through an event of more than 2^31 bytes: here a delta time of that many,
// from a byte source that makes them up as it goes (nothing is stored), read
// through Mf_getc and in blocks. The event after it is counted with the
// saturating decrement: its head would take a plain count past the lowest
// value and round to a large positive one, and the track would read on.
// Each read takes a few seconds (2^31 bytes), a minute under the sanitizers:
// a program of their own, with a longer time limit.
#include "case_name.h"
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

// A file of one track of length 1 whose delta time has `deltaBytes` bytes
// (all but the last 0x80), then the event's bytes, then nothing.
Bytes g_head;
Bytes g_tail;
uint64_t g_deltaBytes = 0;
uint64_t g_position = 0;

int byteAt(uint64_t at) {
    if (at < g_head.size()) return g_head[at];
    if (at < g_head.size() + g_deltaBytes - 1) return 0x80;
    if (at == g_head.size() + g_deltaBytes - 1) return 0x00;
    const uint64_t tail = at - g_head.size() - g_deltaBytes;
    return tail < g_tail.size() ? g_tail[tail] : -1;
}

int longDeltaGetc() { return byteAt(g_position++); }

// The same bytes in blocks of 1 MiB (the last one shorter): a block inside
// the run of 0x80 is filled at once. The first block holds the run's start,
// so that the delta time begins where the block holds an event's head.
unsigned char g_block[1 << 20];
std::size_t longDeltaBlock(const unsigned char **block) {
    const uint64_t runStart = g_head.size();
    const uint64_t runEnd = g_head.size() + g_deltaBytes - 1;
    std::size_t size = 0;
    if (g_position >= runStart && g_position + sizeof g_block <= runEnd) {
        size = sizeof g_block;
        std::fill_n(g_block, size, 0x80);
    } else {
        for (int c; size < sizeof g_block && (c = byteAt(g_position + size)) != -1;)
            g_block[size++] = static_cast<unsigned char>(c);
    }
    g_position += size;
    *block = g_block;
    return size;
}

struct Seen {
    int32_t atEvent = 0;
    int32_t atTrackEnd = 0;
    int events = 0;
};
Seen g_seen;

void seen() {
    g_seen.atEvent = Mf_bytesLeft;
    ++g_seen.events;
}

// Reads the file and returns what the hooks saw of the count.
Seen readWithDelta(uint64_t deltaBytes, const Bytes &event, bool blocks) {
    resetReader();
    g_head = mthd(0, 1, 96) + ascii("MTrk") + be32(1);
    g_tail = event;
    g_deltaBytes = deltaBytes;
    g_position = 0;
    g_seen = {};
    if (blocks) {
        Mf_getBlock = longDeltaBlock;
    } else {
        Mf_getc = longDeltaGetc;
    }
    Mf_onNoteOn = [](int, int, int) { seen(); };
    Mf_onProgram = [](int, int) { seen(); };
    Mf_onText = [](int, int, const unsigned char *) { seen(); };
    Mf_onSysex = [](int, const unsigned char *) { seen(); };
    Mf_onEscape = [](int, const unsigned char *) { seen(); };
    Mf_onTrackEnd = [] { g_seen.atTrackEnd = Mf_bytesLeft; };
    EXPECT_EQ("", failureText(mf_readFile));
    return g_seen;
}

struct FloorCase {
    const char *name;
    // How far above its lowest value the delta time leaves the count: less
    // than the event's head, which takes it there and no further.
    uint32_t room;
    Bytes event;
};

// Each kind of event with its longest head, a length of four bytes where it
// has one (the length 1, then one data byte).
const FloorCase kFloorCases[] = {
    {"NoteOn", 2, hex("90 3c 40")},
    {"Program", 1, hex("c0 05")},
    {"MetaEvent", 5, hex("ff 01 80 80 80 01 41")},
    {"Sysex", 4, hex("f0 80 80 80 01 f7")},
    {"Escape", 4, hex("f7 80 80 80 01 41")},
};

class CountFloorTest : public ::testing::TestWithParam<FloorCase> {};

TEST_P(CountFloorTest, TheEventAfterALongDeltaTimeTakesTheCountToItsLowestValueAndNoFurther) {
    const FloorCase &c = GetParam();
    // Counted from 1, a delta time of d bytes leaves the count 2^31 + 1 - d
    // above its lowest value.
    const uint64_t deltaBytes = (uint64_t{1} << 31) + 1 - c.room;
    for (const bool blocks : {false, true}) {
        SCOPED_TRACE(blocks ? "in blocks" : "through Mf_getc");
        const Seen seen = readWithDelta(deltaBytes, c.event, blocks);
        EXPECT_EQ(1, seen.events);
        EXPECT_EQ(INT32_MIN, seen.atEvent);
        EXPECT_EQ(INT32_MIN, seen.atTrackEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CountFloorTest, ::testing::ValuesIn(kFloorCases),
                         caseName<FloorCase>);

}  // namespace
