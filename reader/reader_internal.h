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

inline int mf_getByte() { return mf_takeByte(Mf_bytesLeft); }

// The bytes of a variable-length quantity from its fifth on, always counted
// with the saturating count (such a quantity may run on without end), added
// to `value`, the quantity of the first four. Out of line, and by value, so
// that the caller's count keeps its register.
struct mf_VarLenTail {
    uint32_t value;
    int32_t left;
};
[[gnu::cold, gnu::noinline]] mf_VarLenTail mf_varLenTail(uint32_t value, int32_t left);

// A variable-length quantity of any length; bits above bit 31 are dropped.
// Its first four bytes are counted as `count` says: a plain count needs room
// for four bytes above the lowest value.
template <mf_Count count = mf_Count::saturating>
[[gnu::always_inline]] inline int32_t mf_takeVarLen(int32_t &left) {
    uint32_t value = 0;
    // Takes one byte and says whether another follows; unrolled below, so
    // that no loop counter takes a register.
    const auto more = [&value, &left] {
        const int c = mf_takeByte<count>(left);
        value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
        return (c & 0x80) != 0;
    };
    if (more() && more() && more() && more()) {
        const mf_VarLenTail tail = mf_varLenTail(value, left);
        left = tail.left;
        value = tail.value;
    }
    return mf_toInt32(value);
}

inline int32_t mf_readVarLen() { return mf_takeVarLen(Mf_bytesLeft); }

constexpr int32_t mf_join32(int a, int b, int c, int d) {
    return mf_toInt32((static_cast<uint32_t>(a & 0xFF) << 24) |
                      (static_cast<uint32_t>(b & 0xFF) << 16) |
                      (static_cast<uint32_t>(c & 0xFF) << 8) | static_cast<uint32_t>(d & 0xFF));
}

constexpr int mf_join16(int a, int b) { return ((a & 0xFF) << 8) | (b & 0xFF); }

int32_t mf_read32();
int mf_read16();

// ---- Message buffer ------------------------------------------------------------
// One heap block, reused for every event and never released. Its capacity is
// a multiple of 128 and doubles when full, so collecting n bytes costs O(n).

extern unsigned char *mf_msgBuffer;
extern int32_t mf_msgCapacity;
extern int32_t mf_msgUsed;

// The largest capacity the signed 32-bit counters allow (a multiple of 128).
inline constexpr int32_t mf_msgMaxCapacity = INT32_MAX & ~int32_t{127};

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

// Returns once the next four bytes (read straight through Mf_getc, uncounted)
// are `tag`; with `skip` nonzero, slides over any bytes ahead of it.
void mf_expectTag(const char *tag, int skip);
int mf_readHeader();

// ---- Track events ----------------------------------------------------------------

// Data bytes of a channel message by the status's high four bits; 0 for none.
inline constexpr int mf_dataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};

void mf_readTrack();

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
// and looking it up again for every message is measurable.
inline void mf_channelEvent(int status, int dataBytes, int data1, int data2) {
    const int kind = (status >> 4) & 0x07;
    if (dataBytes == 2) {
        if (const auto hook = *mf_twoDataHooks[kind]) hook(status & 0x0F, data1, data2);
    } else {
        if (const auto hook = *mf_oneDataHooks[kind]) hook(status & 0x0F, data1);
    }
}

void mf_metaEvent(int type);
void mf_sysexEvent();
