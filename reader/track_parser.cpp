// One track chunk: delta times, running status, and the framing of channel
// messages, meta-events, system-exclusive messages and escape packets.
//
// This loop runs once for every byte of a file, so it keeps the reader's
// state in locals, where the compiler can hold it in registers, and writes it
// to the process-wide variables at once, so that every hook, Mf_getc
// included, sees the same values as ever:
//  - the chunk count is stored to Mf_bytesLeft after every byte and the time
//    to Mf_currentTime after every delta time; neither is read back, since
//    hooks only read them;
//  - the count takes the plain decrement wherever it cannot reach its lowest
//    value, and the saturating one only where it might: from a
//    variable-length quantity's fifth byte on, in a run of data bytes longer
//    than the count's distance from that value, and in the rest of an event
//    whose delta time brought it near;
//  - the state carried from event to event (count, status) is passed by
//    value, never by address, so that it stays in registers;
//  - data bytes go straight into the message buffer, in runs that fit the
//    block as it is, and its fill count is stored before the buffer grows or
//    is handed to a hook.
// The bytes read and the hooks called, and their order, are those of the
// plain one-byte-at-a-time reading through mf_getByte and mf_msgAdd.
#include "reader_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// The most bytes that an event takes between its delta time and its data: a
// status byte, a meta type and the four bytes of a length that the plain
// count may take (or a status byte and two data bytes).
constexpr uint32_t kEventHead = 6;

// Above every status byte: a joined system-exclusive message waits.
constexpr int kWaiting = 0x100;

// What collectData read: the last byte, and the chunk's count after it.
struct Collected {
    int last;
    int32_t left;
};

// Reads the byte that finds the block full, grows the block and adds the
// byte at `used`. The byte is read before the block grows, as when bytes are
// added one at a time, so that a heap that fails does so after the same
// bytes. Out of line: it runs once per growth.
[[gnu::noinline]] Collected addToFullBlock(int32_t left, int32_t used) {
    const int c = mf_takeByte(left);
    mf_msgUsed = used;
    mf_msgGrow();
    mf_msgBuffer[used] = static_cast<unsigned char>(c);
    return {c, left};
}

// Stores the eight bytes of `word`, its lowest first.
inline void storeLowFirst(unsigned char *out, uint64_t word) {
    if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) word = __builtin_bswap64(word);
    std::memcpy(out, &word, sizeof word);
}

// Takes `run` bytes into `out`, which has room for `room` (at least `run`),
// with the plain count. Eight at a time while eight are left: a group of
// eight is gathered in a local, which the compiler keeps in a register, and
// stored at once, so that each byte costs two stores (the source's position
// and the count) rather than three, and no test of the loop count. The rest
// (all of a short text) goes the same way, in one word whose unused bytes
// land past the run, where the block has room for them.
[[gnu::always_inline]] inline void takePlainRun(unsigned char *out, int32_t run, int32_t room,
                                                int32_t &left) {
    int32_t i = 0;
    for (; run - i >= 8; i += 8) {
        unsigned char group[8];
        for (unsigned char &byte : group)
            byte = static_cast<unsigned char>(mf_takeByte<mf_Count::plain>(left));
        std::memcpy(out + i, group, sizeof group);
    }
    if (i == run) return;
    if (room - i >= 8) {
        const int32_t start = i;
        uint64_t word = 0;
        for (unsigned shift = 0; i < run; ++i, shift += 8)
            word |= static_cast<uint64_t>(mf_takeByte<mf_Count::plain>(left)) << shift;
        storeLowFirst(out + start, word);
        return;
    }
    for (; i < run; ++i) out[i] = static_cast<unsigned char>(mf_takeByte<mf_Count::plain>(left));
}

// Appends the data bytes of an event of `length` bytes to the message
// buffer, counted off `left`, and returns the last byte read (or `last` when
// there is none). Exactly `length` bytes are read, however many the chunk
// has left, and none for a length that reads as negative. They are counted
// apart from the chunk's count: an end mark taken from it would wrap for a
// long event near either end of its range. Each run that fits the block
// costs one capacity test and one test of the count's distance from its
// lowest value.
[[gnu::always_inline]] inline Collected collectData(int32_t left, int32_t length, int last) {
    int32_t used = mf_msgUsed;
    // The common short event (a lyric syllable, a tempo): 1 to 7 bytes, with
    // a word of room in the block and far from the count's lowest value, is
    // one word and none of the tests of a run.
    if (static_cast<uint32_t>(length) - 1 < 7 && mf_msgCapacity - used >= 8 && mf_roomAbove(left) >= 8) {
        uint64_t word = 0;
        unsigned shift = 0;
        for (int32_t i = 0; i < length; ++i, shift += 8) {
            last = mf_takeByte<mf_Count::plain>(left);
            word |= static_cast<uint64_t>(last) << shift;
        }
        storeLowFirst(mf_msgBuffer + used, word);
        mf_msgUsed = used + length;
        return {last, left};
    }
    while (length > 0) {
        const int32_t run = std::min(length, mf_msgCapacity - used);
        if (run == 0) {
            const Collected added = addToFullBlock(left, used);
            last = added.last;
            left = added.left;
            ++used;
            --length;
            continue;
        }
        unsigned char *const out = mf_msgBuffer + used;
        if (mf_roomAbove(left) >= static_cast<uint32_t>(run)) {
            takePlainRun(out, run, mf_msgCapacity - used, left);
        } else {
            for (int32_t i = 0; i < run; ++i) out[i] = static_cast<unsigned char>(mf_takeByte(left));
        }
        last = out[run - 1];
        used += run;
        length -= run;
    }
    mf_msgUsed = used;
    return {last, left};
}

// What the track loop carries from event to event, by value, so that it
// stays in registers across the hook calls.
struct TrackState {
    int32_t left;  // the chunk's count
    // The current status byte, and kWaiting while a system-exclusive message
    // waits for its continuation (the status is then 0xF0 or 0xF7).
    int status;
    int dataBytes;  // mf_dataBytes of the current status
};

// The data of a meta-event, sysex or packet of `length` bytes, counted off
// the state's count.
[[gnu::always_inline]] inline int collectInto(TrackState &s, int32_t length, int last) {
    const Collected collected = collectData(s.left, length, last);
    s.left = collected.left;
    return collected.last;
}

// An event that begins with a system status byte, `first`. It becomes the
// current status, unless channel status is kept across it; a waiting
// message's mark is dropped here and set again below while it still waits.
template <mf_Count kCount>
[[gnu::always_inline]] inline TrackState readSystemEvent(TrackState s, int first) {
    const bool waiting = s.status >= kWaiting;
    if (Mf_keepRunningStatus != 0) {
        s.status &= ~kWaiting;
    } else {
        s.status = first;
        s.dataBytes = 0;
    }
    switch (first) {
    case 0xFF: {
        const int type = mf_takeByte<kCount>(s.left);
        const int32_t length = mf_takeVarLen<kCount>(s.left);
        mf_msgReset();
        collectInto(s, length, first);
        mf_metaEvent(type);
        break;
    }
    case 0xF0: {
        const int32_t length = mf_takeVarLen<kCount>(s.left);
        mf_msgReset();
        mf_msgAdd(0xF0);
        if (collectInto(s, length, 0xF0) == 0xF7 || Mf_joinSysex == 0) {
            mf_sysexEvent();
        } else {
            s.status |= kWaiting;
        }
        break;
    }
    case 0xF7: {
        // An escape packet, or the continuation of a waiting message,
        // appended to it and completing it when its last byte is 0xF7 (the
        // status byte itself for an empty packet).
        const int32_t length = mf_takeVarLen<kCount>(s.left);
        if (!waiting) {
            mf_msgReset();
            collectInto(s, length, first);
            if (Mf_onEscape) Mf_onEscape(mf_msgLength(), mf_msgData());
        } else if (collectInto(s, length, first) != 0xF7) {
            s.status |= kWaiting;
        } else {
            mf_sysexEvent();
        }
        break;
    }
    default:
        mf_badByte(first);
    }
    return s;
}

// One event after its delta time, its head counted as `kCount` says.
template <mf_Count kCount>
[[gnu::always_inline]] inline TrackState readEvent(TrackState s) {
    // The event's first byte: a status byte, or a data byte under running status.
    const int first = mf_takeByte<kCount>(s.left);
    if (s.status >= kWaiting && first != 0xF7) mf_fail(mf_errNoContinuation);

    // A channel message, the common case, under a new or a running status.
    int data1 = first;
    if (first & 0x80) {
        const int dataBytes = mf_dataBytes[first >> 4];
        if (dataBytes == 0) return readSystemEvent<kCount>(s, first);
        s.status = first;
        s.dataBytes = dataBytes;
        data1 = mf_takeByte<kCount>(s.left);
    } else if (s.dataBytes == 0) {
        // A data byte with no channel status to continue: none yet in this
        // track, or a system status since the last one.
        if (s.status == 0) mf_fail(mf_errRunningStatus);
        mf_badByte(first);
    }
    const int data2 = s.dataBytes == 2 ? mf_takeByte<kCount>(s.left) : 0;
    mf_channelEvent(s.status, s.dataBytes, data1, data2);
    return s;
}

// An event whose delta time brought the count near its lowest value, which
// only a delta time of five bytes or more can: its head is counted with the
// saturating decrement. The count is then far below zero, so the event is
// the track's last. Out of line, since no sound file comes here.
[[gnu::noinline]] void readLastEventNearTheFloor(TrackState s) {
    readEvent<mf_Count::saturating>(s);
}

}  // namespace

void mf_readTrack() {
    mf_expectTag("MTrk", 0);
    TrackState s{mf_read32(), 0, 0};
    Mf_bytesLeft = s.left;
    // Summed in 64 bits, each delta sign-extended: the low 32 bits are the
    // wrapping 32-bit sum, and the whole is the sum that does not wrap.
    uint64_t time = 0;
    Mf_currentTime = 0;
    Mf_currentTime64 = 0;

    if (Mf_onTrackStart) Mf_onTrackStart();

    while (s.left > 0) {
        // From a count above 0, the first four bytes of a delta time cannot
        // reach its lowest value.
        time += static_cast<uint64_t>(int64_t{mf_takeVarLen<mf_Count::plain>(s.left)});
        Mf_currentTime = mf_toInt32(static_cast<uint32_t>(time));
        Mf_currentTime64 = mf_toInt64(time);
        if (mf_roomAbove(s.left) < kEventHead) {
            readLastEventNearTheFloor(s);
            break;
        }
        s = readEvent<mf_Count::plain>(s);
    }

    if (Mf_onTrackEnd) Mf_onTrackEnd();
}
