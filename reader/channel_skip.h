// The skip of channel-message runs: while no channel hook is set, the track
// parser reading from blocks hands a run of channel messages to this walk,
// which takes them many at a time with no branch on their bytes (design
// note: channel_skip.md). Private to the reader and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

// Positions of the block worked out by one fill: the table of every
// position from the walk's place on. 64 is two AVX2 vectors and four SSE2 or
// NEON ones, and some twenty events of a dense track, so that the fill's
// fixed cost is shared among many events.
inline constexpr std::size_t mf_skipWindow = 64;

// The bytes that the block must hold from the walk's place on for a fill: a
// fill reads up to two bytes past the window's last position (its delta of
// up to two bytes, then the status byte), and the event taken there ends at
// most four bytes past it (two of delta, a status byte, two data bytes).
inline constexpr std::ptrdiff_t mf_skipReach = mf_skipWindow + 4;

// After a run shorter than a window, which does not pay for its tables, the
// track parser reads this many bytes of the track before it tries the skip
// again: a lyrics track's notes between its syllables pay for a try every
// few hundred of them, and a long run that follows waits for at most this.
inline constexpr int32_t mf_skipBackOff = 4096;

// What a fill works out for each position `i` of the window, as if an event
// began there.
struct alignas(32) mf_SkipTables {
    // [2 * i + count - 1]: the walk's entry for an event at `i` under running
    // status of `count` data bytes (1 or 2; the walk starts only under a
    // channel status): how far to move on in this table to the next event's
    // entry, twice the event's bytes plus the change of count (-1, 0 or 1),
    // so that the walk follows both with one add; 4 to 11, or 0 for an event
    // that the walk leaves to the track parser (a system status, a delta time
    // of three bytes or more).
    uint8_t step[2 * mf_skipWindow];
    uint8_t status[mf_skipWindow];     // the event's status byte, 0 under running status
    uint8_t deltaLow[mf_skipWindow];   // its delta time's low seven bits
    uint8_t deltaHigh[mf_skipWindow];  // and its high seven bits
};

// Works out the tables for the mf_skipWindow positions from `at`, which has
// mf_skipReach bytes readable.
using mf_SkipFill = void (*)(const unsigned char *at, mf_SkipTables &tables);

void mf_fillPortable(const unsigned char *at, mf_SkipTables &tables);
#if defined(__x86_64__) || defined(__i386__)
void mf_fillSse2(const unsigned char *at, mf_SkipTables &tables);
void mf_fillAvx2(const unsigned char *at, mf_SkipTables &tables);
#endif
#if defined(__aarch64__)
void mf_fillNeon(const unsigned char *at, mf_SkipTables &tables);
#endif

// The fill that a read uses: the widest vector fill that the processor runs
// (none, the skip off, where there is none), or the one that the environment
// variable MF_READER_SKIP names (`off`, `portable`, `sse2`, `avx2`, `neon`),
// for benchmarks and tests; null for `off`. A name that this processor or
// build cannot run (a build with MF_READER_SIMD=OFF has the portable fill
// alone) gives the portable fill.
mf_SkipFill mf_chooseSkipFill();
// The name of a fill, as MF_READER_SKIP names it ("off" for null).
const char *mf_skipFillName(mf_SkipFill fill);

// The skip's state for one read: the fill chosen, and the tables of the
// window walked and of the next.
struct mf_Skip {
    mf_SkipFill fill = nullptr;
    mf_SkipTables tables[2];
};

// The state of the track that the walk takes over and hands back: the read
// position, the chunk's count, the time and the running status.
struct mf_SkipTrack {
    const unsigned char *at;
    int32_t left;
    int status;
    int dataBytes;
    uint64_t time;
};

// Takes the channel messages from `track.at` on, while the block (up to
// `end`) holds mf_skipReach bytes, the chunk's count is above 0 and the
// events are ones that the walk takes, exactly as the track parser would with
// no channel hook set; returns the bytes taken. The caller has checked that
// a channel status runs (track.dataBytes is 1 or 2), not a system-exclusive
// message that waits for its continuation.
std::size_t mf_skipChannelRun(mf_SkipTrack &track, const unsigned char *end, mf_Skip &skip);
