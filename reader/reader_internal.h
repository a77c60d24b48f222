// The reader's private operations and state, shared by its source files and
// its tests. Nothing here is part of the public interface.
#pragma once

#include "failure.h"
#include "midi_reader.h"

#include <cstddef>
#include <cstdint>

// The 32 bits of `value` read as a two's-complement number.
constexpr int32_t mf_toInt32(uint32_t value) {
    return value < 0x80000000u ? static_cast<int32_t>(value)
                               : static_cast<int32_t>(value - 0x80000000u) + INT32_MIN;
}

// The 64 bits of `value` read as a two's-complement number.
constexpr int64_t mf_toInt64(uint64_t value) {
    return value < 0x8000000000000000u ? static_cast<int64_t>(value)
                                       : static_cast<int64_t>(value - 0x8000000000000000u) + INT64_MIN;
}

// ---- Byte input --------------------------------------------------------------

// How a byte is counted off the chunk. The saturating count stops at its
// lowest value rather than wrapping round to a large positive one; the plain
// decrement is for a caller that knows the count is above that value.
enum class mf_Count { saturating, plain };

// The distance of the count `left` from its lowest value: how many bytes the
// plain decrement may count off it.
constexpr uint32_t mf_roomAbove(int32_t left) {
    return static_cast<uint32_t>(left) - static_cast<uint32_t>(INT32_MIN);
}

// `left` less `count` bytes, stopping at the lowest value: what `count`
// saturating decrements leave.
constexpr int32_t mf_countOff(int32_t left, uint32_t count) {
    return mf_roomAbove(left) >= count ? mf_toInt32(static_cast<uint32_t>(left) - count) : INT32_MIN;
}

// Whether a block input must test for the block's end before each byte, or
// its caller knows that the block holds the bytes taken.
enum class mf_Held { unknown, enough };

// The two ways in which the bytes come. The parser is written once for
// both, as a template, and each way gives it the same operations:
//  - mf_take<count>(input, left): the next byte, counted off `left`; a
//    missing byte fails the read as "premature EOF";
//  - mf_takeUncounted(input): the next byte of a chunk tag, or -1 at the end;
//  - mf_showUnread(input): stores what a hook may read of the input's state.
//
// Through Mf_getc, one call per byte. Each byte's count is stored to
// Mf_bytesLeft at once, since Mf_getc is a hook that may read it.
struct mf_ByteInput {
    static constexpr bool kPerByte = true;
};

// Through Mf_getBlock: the unread bytes of the block held, from `at` up to
// `end`. The parser keeps them in locals, where the compiler can hold them in
// registers, and stores the count, the time and Mf_blockUnread only where a
// hook runs.
struct mf_BlockInput {
    static constexpr bool kPerByte = false;
    const unsigned char *at = nullptr;
    const unsigned char *end = nullptr;
};

// Whether any channel hook may be set, for the reading from blocks, which
// skips a channel message's dispatch with one test while none is. A hook's
// variable can change only while a hook runs (the reader has one thread), so
// this is worked out at each track's start, after Mf_getBlock and after
// every channel hook; any other hook of a track sets it, so that the next
// channel message looks, and works it out again.
extern bool mf_channelHookSet;
inline void mf_noteChannelHooks() {
    mf_channelHookSet = Mf_onNoteOff || Mf_onNoteOn || Mf_onKeyPressure || Mf_onController || Mf_onProgram ||
                        Mf_onChannelPressure || Mf_onPitchBend;
}

// The sum of the current track's delta times, for the reading from blocks,
// which holds it in a register and stores it to Mf_currentTime only where a
// hook runs: a copy of it is kept here after every delta time, so that the
// block source, and the error hook at the end of the input, see the time as
// it is. mf_inTrack says that the reader is inside a track, where this time
// is the one to show; outside, the times stay as they are.
extern uint64_t mf_trackTime;
extern bool mf_inTrack;

// The next block from Mf_getBlock, or an empty one at the end of the input.
// Mf_blockUnread is 0 while the source runs: every byte held was taken.
[[gnu::noinline]] mf_BlockInput mf_nextBlock();
// The same for a counted byte, with Mf_bytesLeft set to `left` for the
// source: at the end of the input the read fails as "premature EOF".
[[gnu::noinline]] mf_BlockInput mf_nextCountedBlock(int32_t left);

// The next byte, counted off `left` and stored to Mf_bytesLeft, which every
// hook sees. The track parser keeps its chunk's count in a local that the
// compiler can hold in a register; other callers pass Mf_bytesLeft itself.
template <mf_Count count = mf_Count::saturating>
inline int mf_takeByte(int32_t &left) {
    const int c = Mf_getc();
    if (c == -1) mf_fail(mf_errPrematureEof);
    if constexpr (count == mf_Count::plain) {
        --left;
    } else {
        left -= (left != INT32_MIN);
    }
    Mf_bytesLeft = left;
    return c & 0xFF;
}

template <mf_Count count = mf_Count::saturating, mf_Held held = mf_Held::unknown>
[[gnu::always_inline]] inline int mf_take(mf_ByteInput &, int32_t &left) {
    return mf_takeByte<count>(left);
}

template <mf_Count count = mf_Count::saturating, mf_Held held = mf_Held::unknown>
[[gnu::always_inline]] inline int mf_take(mf_BlockInput &input, int32_t &left) {
    if constexpr (held == mf_Held::unknown) {
        if (__builtin_expect(input.at == input.end, 0)) input = mf_nextCountedBlock(left);
    }
    const int c = *input.at++;
    if constexpr (count == mf_Count::plain) {
        --left;
    } else {
        left -= (left != INT32_MIN);
    }
    return c;
}

inline int mf_takeUncounted(mf_ByteInput &) { return Mf_getc(); }

inline int mf_takeUncounted(mf_BlockInput &input) {
    if (input.at == input.end) {
        input = mf_nextBlock();
        if (input.at == input.end) return -1;
    }
    return *input.at++;
}

inline void mf_showUnread(const mf_ByteInput &) {}
inline void mf_showUnread(const mf_BlockInput &input) {
    Mf_blockUnread = static_cast<std::size_t>(input.end - input.at);
}

inline int mf_getByte() { return mf_takeByte(Mf_bytesLeft); }

// The bytes of a variable-length quantity from its fifth on, always counted
// with the saturating count (such a quantity may run on without end), added
// to `value`, the quantity of the first four. Out of line, and by value, so
// that the caller's count and input keep their registers.
template <class Input>
struct mf_VarLenTail {
    uint32_t value;
    int32_t left;
    Input input;
};
template <class Input>
[[gnu::cold, gnu::noinline]] mf_VarLenTail<Input> mf_varLenTail(uint32_t value, int32_t left,
                                                                 Input input) {
    int c;
    do {
        c = mf_take(input, left);
        value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
    } while (c & 0x80);
    return {value, left, input};
}

// A variable-length quantity of any length; bits above bit 31 are dropped.
// Its first four bytes are counted as `count` says (a plain count needs room
// for four bytes above the lowest value) and taken as `held` says; the rest
// are tested for the block's end. `longer`, when given, is set when there were
// more than four.
template <mf_Count count = mf_Count::saturating, mf_Held held = mf_Held::unknown, class Input>
[[gnu::always_inline]] inline int32_t mf_takeVarLen(Input &input, int32_t &left, bool *longer = nullptr) {
    uint32_t value = 0;
    // Takes one byte and says whether another follows; unrolled below, so
    // that no loop counter takes a register.
    const auto more = [&value, &left, &input] {
        const int c = mf_take<count, held>(input, left);
        value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
        return (c & 0x80) != 0;
    };
    if (more() && more() && more() && more()) {
        if (longer != nullptr) *longer = true;
        const mf_VarLenTail<Input> tail = mf_varLenTail(value, left, input);
        left = tail.left;
        value = tail.value;
        input = tail.input;
    }
    return mf_toInt32(value);
}

template <mf_Count count = mf_Count::saturating>
[[gnu::always_inline]] inline int32_t mf_takeVarLen(int32_t &left) {
    mf_ByteInput input;
    return mf_takeVarLen<count>(input, left);
}

inline int32_t mf_readVarLen() { return mf_takeVarLen(Mf_bytesLeft); }

constexpr int32_t mf_join32(int a, int b, int c, int d) {
    return mf_toInt32((static_cast<uint32_t>(a & 0xFF) << 24) |
                      (static_cast<uint32_t>(b & 0xFF) << 16) |
                      (static_cast<uint32_t>(c & 0xFF) << 8) | static_cast<uint32_t>(d & 0xFF));
}

constexpr int mf_join16(int a, int b) { return ((a & 0xFF) << 8) | (b & 0xFF); }

// Fixed-width numbers counted off Mf_bytesLeft.
template <class Input>
int32_t mf_read32(Input &input) {
    const int a = mf_take(input, Mf_bytesLeft);
    const int b = mf_take(input, Mf_bytesLeft);
    const int c = mf_take(input, Mf_bytesLeft);
    const int d = mf_take(input, Mf_bytesLeft);
    return mf_join32(a, b, c, d);
}

template <class Input>
int mf_read16(Input &input) {
    const int a = mf_take(input, Mf_bytesLeft);
    const int b = mf_take(input, Mf_bytesLeft);
    return mf_join16(a, b);
}

inline int32_t mf_read32() {
    mf_ByteInput input;
    return mf_read32(input);
}

inline int mf_read16() {
    mf_ByteInput input;
    return mf_read16(input);
}

// ---- Message buffer ------------------------------------------------------------
// One heap block, reused for every event and never released. Its capacity is
// a multiple of 128 and doubles when full, so collecting n bytes costs O(n).

extern unsigned char *mf_msgBuffer;
extern int32_t mf_msgCapacity;
extern int32_t mf_msgUsed;

// The first block's capacity, which every later one is a multiple of. The
// first block is cleared, and the block never shrinks, so a message of 1 to
// MF_SHORT_DATA_READABLE - 1 bytes always has MF_SHORT_DATA_READABLE
// readable bytes behind its start (each event's data start at the block's).
inline constexpr int32_t mf_msgFirstCapacity = 128;
static_assert(mf_msgFirstCapacity >= MF_SHORT_DATA_READABLE,
              "the first block holds a short message's whole word");

// The largest capacity the signed 32-bit counters allow (a multiple of the
// first).
inline constexpr int32_t mf_msgMaxCapacity = INT32_MAX & ~(mf_msgFirstCapacity - 1);

// Where the block comes from: resizes `block` (null: none yet) to `size`
// bytes, keeping its contents, as std::realloc does, which it is outside the
// tests; null when the heap cannot, with `block` left as it was.
extern void *(*mf_resizeBlock)(void *block, std::size_t size);

void mf_msgGrow();

inline void mf_msgReset() { mf_msgUsed = 0; }

inline void mf_msgAdd(int byte) {
    if (mf_msgUsed >= mf_msgCapacity) mf_msgGrow();
    mf_msgBuffer[mf_msgUsed++] = static_cast<unsigned char>(byte & 0xFF);
}

inline const unsigned char *mf_msgData() { return mf_msgBuffer; }
inline int mf_msgLength() { return mf_msgUsed; }

// ---- File framing ---------------------------------------------------------------

// Returns once the next four bytes (uncounted) are `tag`; with `skip`
// nonzero, slides over any bytes ahead of it.
template <class Input>
void mf_expectTag(Input &input, const char *tag, int skip);
template <class Input>
int mf_readHeader(Input &input);

// ---- Track events ----------------------------------------------------------------

// Data bytes of a channel message by the status's high four bits; 0 for none.
inline constexpr int mf_dataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

// `skip` is the read's skip of channel runs, for the reading from blocks
// (null through Mf_getc). Each reading's track loop starts a cache line, in
// every program that links the reader, whatever the linker puts before it:
// the loop through Mf_getc runs its instructions at its best place (its
// speed varies by a tenth with its place, at the same instruction count).
// The attribute stands on this first declaration, where GCC takes it.
struct mf_Skip;
template <class Input>
[[gnu::aligned(64)]] void mf_readTrack(Input &input, mf_Skip *skip);

// The channel hooks by the status's high four bits (0x8 to 0xE, less 8), for
// messages of two data bytes and of one. A lookup rather than a switch: the
// parser calls this once per channel message, and an indirect jump that
// changes target with every change of message kind is costly.
inline constexpr void (**const mf_twoDataHooks[8])(int, int, int) = {
    &Mf_onNoteOff, &Mf_onNoteOn, &Mf_onKeyPressure, &Mf_onController,
    nullptr,       nullptr,      &Mf_onPitchBend,   nullptr};
inline constexpr void (**const mf_oneDataHooks[8])(int, int) = {
    nullptr, nullptr, nullptr, nullptr, &Mf_onProgram, &Mf_onChannelPressure, nullptr, nullptr};

// Calls the hook for a channel message of `dataBytes` data bytes (1 or 2,
// as mf_dataBytes gives for the status 0x80 to 0xEF); data2 is 0 for one.
// Program and channel pressure hooks take no second data byte. The count is
// an argument because the track loop knows it from the status byte already,
// and looking it up again for every message is measurable. `show` stores
// what the hook may read of the reader's state, and runs only when there is
// a hook to call.
template <class Show>
[[gnu::always_inline]] inline void mf_channelEvent(int status, int dataBytes, int data1, int data2,
                                                   const Show &show) {
    const int kind = (status >> 4) & 0x07;
    if (dataBytes == 2) {
        if (const auto hook = *mf_twoDataHooks[kind]) {
            show();
            hook(status & 0x0F, data1, data2);
        }
    } else {
        if (const auto hook = *mf_oneDataHooks[kind]) {
            show();
            hook(status & 0x0F, data1);
        }
    }
}

// A meta-event of any type but the texts (0x01 to 0x0F), which the track
// parser hands to Mf_onText itself.
void mf_metaEvent(int type);
void mf_sysexEvent();
