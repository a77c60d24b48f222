// The chunk count near its lowest value. Inside a track it only gets there
// through an event of more than 2^31 bytes: here a delta time of that many,
// from a byte source that makes them up as it goes (nothing is stored).
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A file of one track of length 1 whose delta time has `deltaBytes` bytes
// (all but the last 0x80), then a note on, then nothing.
Bytes g_head;
Bytes g_tail;
uint64_t g_deltaBytes = 0;
uint64_t g_position = 0;

int longDeltaGetc() {
    const uint64_t at = g_position++;
    if (at < g_head.size()) return g_head[at];
    if (at < g_head.size() + g_deltaBytes - 1) return 0x80;
    if (at == g_head.size() + g_deltaBytes - 1) return 0x00;
    const uint64_t tail = at - g_head.size() - g_deltaBytes;
    return tail < g_tail.size() ? g_tail[tail] : -1;
}

struct Seen {
    int32_t atNoteOn = 0;
    int32_t atTrackEnd = 0;
    int notes = 0;
};
Seen g_seen;

// Reads the file and returns what the hooks saw of the count.
Seen readWithDelta(uint64_t deltaBytes) {
    resetReader();
    g_head = mthd(0, 1, 96) + ascii("MTrk") + be32(1);
    g_tail = hex("90 3c 40");
    g_deltaBytes = deltaBytes;
    g_position = 0;
    g_seen = {};
    Mf_getc = longDeltaGetc;
    Mf_onNoteOn = [](int, int, int) {
        g_seen.atNoteOn = Mf_bytesLeft;
        ++g_seen.notes;
    };
    Mf_onTrackEnd = [] { g_seen.atTrackEnd = Mf_bytesLeft; };
    EXPECT_EQ("", failureText(mf_readFile));
    return g_seen;
}

// Counted from 1, a delta time of 2^31 - 1 bytes leaves the count 2 above
// its lowest value: the note's three bytes take it there and no further.
// (About 2^31 calls of the byte source: a few seconds.)
TEST(CountFloorTest, ALongDeltaTimeTakesTheCountToItsLowestValueAndNoFurther) {
    const Seen seen = readWithDelta((uint64_t{1} << 31) - 1);
    EXPECT_EQ(1, seen.notes);
    EXPECT_EQ(INT32_MIN, seen.atNoteOn);
    EXPECT_EQ(INT32_MIN, seen.atTrackEnd);
}

}  // namespace
