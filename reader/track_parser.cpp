// One track chunk: delta times, running status, and the framing of channel
// messages, meta-events, system-exclusive messages and escape packets.
//
// This loop runs once for every byte of a file, so it keeps the reader's
// state in locals, where the compiler can hold them in registers:
//  - through Mf_getc, the chunk count is stored to Mf_bytesLeft after every
//    byte and the time to Mf_currentTime after every delta time, since the
//    byte source is a hook that may read them; neither is read back;
//  - through Mf_getBlock, the read position is a local too, and the count,
//    the time and the bytes unread are stored only where a hook runs (the
//    error hook included), which is all that a hook can tell;
//  - the count takes the plain decrement wherever it cannot reach its lowest
//    value, and the saturating one only where it might: from a
//    variable-length quantity's fifth byte on, in a run of data bytes longer
//    than the count's distance from that value, and in the rest of an event
//    whose delta time brought it near;
//  - the state carried from event to event (input, count, status, time) is
//    one local whose address no call takes, so that it stays in registers;
//  - data bytes go straight into the message buffer, in runs that fit the
//    block as it is (and, from blocks, the input block as it is), and its
//    fill count is stored before the buffer grows or is handed to a hook;
//  - from blocks, a run of channel messages that no hook listens to is
//    taken by the skip of channel runs (channel_skip.h), many at a time.
// The bytes read and the hooks called, and their order, are those of the
// plain one-byte-at-a-time reading through mf_getByte and mf_msgAdd.
#include "channel_skip.h"
#include "reader_internal.h"

#include <algorithm>
#include <cstring>

namespace {

// The most bytes that an event takes between its delta time and its data: a
// status byte, a meta type and the four bytes of a length that the plain
// count may take (or a status byte and two data bytes).
constexpr uint32_t kEventHead = 6;

// The most bytes that an event's delta time and head take when the delta
// time has at most four bytes: from blocks, an event that finds this many in
// the block takes them with no test for its end.
constexpr std::ptrdiff_t kDeltaAndHead = 4 + kEventHead;

// A short event's data, 1 to kShortMost bytes, is gathered as one word and
// stored at once: the hooks are promised that many readable bytes.
constexpr uint32_t kWord = MF_SHORT_DATA_READABLE;
constexpr uint32_t kShortMost = kWord - 1;
static_assert(kWord == sizeof(uint64_t), "a short event's data is gathered in one 64-bit word");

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

// The eight bytes from `in` as a word, the first lowest.
inline uint64_t loadLowFirst(const unsigned char *in) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    if constexpr (__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__) word = __builtin_bswap64(word);
    return word;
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
    if (room - i >= static_cast<int32_t>(kWord)) {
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
    if (static_cast<uint32_t>(length) - 1 < kShortMost && mf_msgCapacity - used >= static_cast<int32_t>(kWord) &&
        mf_roomAbove(left) >= kWord) {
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

// What the track loop carries from event to event. Only inlined code sees
// it, so that it stays in registers across the hook calls.
template <class Input>
struct TrackState {
    Input input;
    int32_t left;  // the chunk's count
    // The current status byte, with kWaiting added while a system-exclusive
    // message waits for its continuation (below it is then 0xF0 or 0xF7, or
    // the channel status kept across the message).
    int status;
    int dataBytes;  // mf_dataBytes of the current status
    // The sum of the delta times, each sign-extended: its low 32 bits are
    // the wrapping 32-bit sum, and the whole is the sum that does not wrap.
    uint64_t time;

    // Stores what a hook may read of the state. Through Mf_getc it is
    // stored as it changes.
    void show() const {
        if constexpr (!Input::kPerByte) {
            Mf_bytesLeft = left;
            Mf_currentTime = mf_toInt32(static_cast<uint32_t>(time));
            Mf_currentTime64 = mf_toInt64(time);
            mf_showUnread(input);
        }
    }
};

using ByteTrack = TrackState<mf_ByteInput>;
using BlockTrack = TrackState<mf_BlockInput>;

// The data of a meta-event, sysex or packet of `length` bytes, counted off
// the state's count, through Mf_getc.
[[gnu::always_inline]] inline int collectInto(ByteTrack &s, int32_t length, int last) {
    const Collected collected = collectData(s.left, length, last);
    s.left = collected.left;
    return collected.last;
}

// The same from blocks: each run is as long as the event, the buffer's room
// and the input block allow, and is copied at once.
[[gnu::always_inline]] inline int collectInto(BlockTrack &s, int32_t length, int last) {
    int32_t used = mf_msgUsed;
    // The common short event, gathered in one word as through Mf_getc, so
    // that the bytes behind it in the buffer are the same: the word is taken
    // from the block at once when the block holds it.
    if (static_cast<uint32_t>(length) - 1 < kShortMost && mf_msgCapacity - used >= static_cast<int32_t>(kWord) &&
        mf_roomAbove(s.left) >= kWord) {
        uint64_t word = 0;
        if (s.input.end - s.input.at >= static_cast<std::ptrdiff_t>(kWord)) {
            word = loadLowFirst(s.input.at) & (~uint64_t{0} >> (64 - 8 * length));
            last = s.input.at[length - 1];
            s.input.at += length;
            s.left -= length;
        } else {
            for (int32_t i = 0; i < length; ++i) {
                last = mf_take<mf_Count::plain>(s.input, s.left);
                word |= static_cast<uint64_t>(last) << (8 * i);
            }
        }
        storeLowFirst(mf_msgBuffer + used, word);
        mf_msgUsed = used + length;
        return last;
    }
    while (length > 0) {
        if (s.input.at == s.input.end) s.input = mf_nextCountedBlock(s.left);
        if (used == mf_msgCapacity) {
            // The byte that finds the buffer full is taken before it grows,
            // as when bytes are added one at a time, so that a heap that
            // fails does so after the same bytes.
            last = *s.input.at++;
            s.left = mf_countOff(s.left, 1);
            s.show();  // for the error hook, should the heap fail
            mf_msgUsed = used;
            mf_msgGrow();
            mf_msgBuffer[used++] = static_cast<unsigned char>(last);
            --length;
            continue;
        }
        const std::size_t held = static_cast<std::size_t>(s.input.end - s.input.at);
        const auto run = static_cast<int32_t>(
            std::min({static_cast<std::size_t>(length), static_cast<std::size_t>(mf_msgCapacity - used), held}));
        std::memcpy(mf_msgBuffer + used, s.input.at, static_cast<std::size_t>(run));
        s.input.at += run;
        s.left = mf_countOff(s.left, static_cast<uint32_t>(run));
        used += run;
        length -= run;
        last = mf_msgBuffer[used - 1];
    }
    mf_msgUsed = used;
    return last;
}

// An event that begins with a system status byte, `first`. It becomes the
// current status, unless channel status is kept across it; a waiting
// message's mark is dropped here and set again below while it still waits.
template <mf_Count kCount, mf_Held kHeld, class Input>
[[gnu::always_inline]] inline void readSystemEvent(TrackState<Input> &s, int first) {
    const bool waiting = s.status >= kWaiting;
    if (Mf_keepRunningStatus != 0) {
        s.status &= ~kWaiting;
    } else {
        s.status = first;
        s.dataBytes = 0;
    }
    switch (first) {
    case 0xFF: {
        const int type = mf_take<kCount, kHeld>(s.input, s.left);
        const int32_t length = mf_takeVarLen<kCount, kHeld>(s.input, s.left);
        mf_msgReset();
        collectInto(s, length, first);
        s.show();
        // A text, the common meta-event, is handed on here rather than
        // through the dispatch's call.
        if (static_cast<unsigned>(type) - 0x01 < 0x0F) {
            if (Mf_onText) Mf_onText(type, mf_msgLength(), mf_msgData());
        } else {
            mf_metaEvent(type);
        }
        break;
    }
    case 0xF0: {
        const int32_t length = mf_takeVarLen<kCount, kHeld>(s.input, s.left);
        mf_msgReset();
        if (mf_msgCapacity == 0) s.show();  // the buffer's first block: the heap may fail
        mf_msgAdd(0xF0);
        if (collectInto(s, length, 0xF0) == 0xF7 || Mf_joinSysex == 0) {
            s.show();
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
        const int32_t length = mf_takeVarLen<kCount, kHeld>(s.input, s.left);
        if (!waiting) {
            mf_msgReset();
            collectInto(s, length, first);
            if (Mf_onEscape) {
                s.show();
                Mf_onEscape(mf_msgLength(), mf_msgData());
            }
        } else if (collectInto(s, length, first) != 0xF7) {
            s.status |= kWaiting;
        } else {
            s.show();
            mf_sysexEvent();
        }
        break;
    }
    default:
        s.show();
        mf_badByte(first);
    }
    if constexpr (!Input::kPerByte) mf_channelHookSet = true;
}

// One event after its delta time, its head counted as `kCount` says and
// taken as `kHeld` says. Returns whether it was a channel message read from
// blocks that no hook listened to, after which the skip may take the run.
template <mf_Count kCount, mf_Held kHeld, class Input>
[[gnu::always_inline]] inline bool readEvent(TrackState<Input> &s) {
    // The event's first byte: a status byte, or a data byte under running status.
    const int first = mf_take<kCount, kHeld>(s.input, s.left);
    if (s.status >= kWaiting && first != 0xF7) {
        s.show();
        mf_fail(mf_errNoContinuation);
    }

    // A channel message, the common case, under a new or a running status.
    int data1 = first;
    if (first & 0x80) {
        const int dataBytes = mf_dataBytes[first >> 4];
        if (dataBytes == 0) {
            readSystemEvent<kCount, kHeld>(s, first);
            return false;
        }
        s.status = first;
        s.dataBytes = dataBytes;
        data1 = mf_take<kCount, kHeld>(s.input, s.left);
    } else if (s.dataBytes == 0) {
        // A data byte with no channel status to continue: none yet in this
        // track, or a system status since the last one.
        s.show();
        if (s.status == 0) mf_fail(mf_errRunningStatus);
        mf_badByte(first);
    }
    const int data2 = s.dataBytes == 2 ? mf_take<kCount, kHeld>(s.input, s.left) : 0;
    if constexpr (Input::kPerByte) {
        mf_channelEvent(s.status, s.dataBytes, data1, data2, [] {});
    } else if (mf_channelHookSet) {
        mf_channelEvent(s.status, s.dataBytes, data1, data2, [&s] { s.show(); });
        mf_noteChannelHooks();
    } else {
        return true;
    }
    return false;
}

// An event whose delta time brought the count near its lowest value, which
// only a delta time of five bytes or more can: its head is counted with the
// saturating decrement. The count is then far below zero, so the event is
// the track's last. Out of line, since no sound file comes here.
template <class Input>
[[gnu::noinline]] void readLastEventNearTheFloor(TrackState<Input> &s) {
    readEvent<mf_Count::saturating, mf_Held::unknown>(s);
}

// A run shorter than this many bytes, a window's worth, does not pay for the
// tables worked out for it: the skip then waits for mf_skipBackOff bytes of
// the track before it is tried again, so that a track of texts and sparse
// notes stays on the general path.
constexpr std::size_t kShortRun = mf_skipWindow;

// Hands the channel messages from the state's place on to the skip, which
// takes them as readEvent would with no channel hook set: no hook is called,
// so nothing is stored but the time's copy. Out of line, and on a copy of the
// loop's state, as for readLastEventNearTheFloor. Returns the chunk's count
// at or below which the skip is tried again: at once after a long run (or
// with too few bytes left in the block to try it), after the back-off's bytes
// after a short one, never with the skip off.
[[gnu::noinline]] int32_t skipChannelRun(BlockTrack &s, mf_Skip &skip) {
    if (skip.fill == nullptr) return INT32_MIN;
    if (s.input.end - s.input.at < mf_skipReach) return INT32_MAX;
    mf_SkipTrack track{s.input.at, s.left, s.status, s.dataBytes, s.time};
    const std::size_t taken = mf_skipChannelRun(track, s.input.end, skip);
    s.input.at = track.at;
    s.left = track.left;
    s.status = track.status;
    s.dataBytes = track.dataBytes;
    s.time = track.time;
    mf_trackTime = s.time;
    if (taken >= kShortRun) return INT32_MAX;
    return mf_roomAbove(s.left) > static_cast<uint32_t>(mf_skipBackOff) ? s.left - mf_skipBackOff : INT32_MIN;
}

}  // namespace

template <class Input>
void mf_readTrack(Input &input, [[maybe_unused]] mf_Skip *skip) {
    mf_expectTag(input, "MTrk", 0);
    const int32_t length = mf_read32(input);
    TrackState<Input> s{input, length, 0, 0, 0};
    Mf_bytesLeft = length;
    Mf_currentTime = 0;
    Mf_currentTime64 = 0;
    mf_showUnread(s.input);

    if (Mf_onTrackStart) Mf_onTrackStart();
    if constexpr (!Input::kPerByte) {
        mf_noteChannelHooks();
        mf_trackTime = 0;
        mf_inTrack = true;
    }

    // From blocks: the skip of channel runs is tried after a channel message
    // that no hook listened to while the chunk's count is at most this. A
    // count rather than a count of messages, since the parser keeps the count
    // anyway: the test after each message is one comparison.
    [[maybe_unused]] int32_t skipAt = INT32_MAX;
    while (s.left > 0) {
        // From a count above 0, the first four bytes of a delta time cannot
        // reach its lowest value.
        if constexpr (!Input::kPerByte) {
            // The common event, whose delta time and head the block holds.
            if (s.input.end - s.input.at >= kDeltaAndHead) {
                bool tail = false;
                s.time += static_cast<uint64_t>(
                    int64_t{mf_takeVarLen<mf_Count::plain, mf_Held::enough>(s.input, s.left, &tail)});
                mf_trackTime = s.time;
                if (__builtin_expect(!tail && mf_roomAbove(s.left) >= kEventHead, 1)) {
                    // After a channel message that no hook listened to, the
                    // run of channel messages from here on is taken by the
                    // skip, and the event that it stops at is read as any
                    // other.
                    if (__builtin_expect(readEvent<mf_Count::plain, mf_Held::enough>(s) && s.left <= skipAt, 0)) {
                        TrackState<Input> run = s;
                        skipAt = skipChannelRun(run, *skip);
                        s = run;
                    }
                    continue;
                }
                if (mf_roomAbove(s.left) < kEventHead) {
                    TrackState<Input> last = s;
                    readLastEventNearTheFloor(last);
                    s = last;
                    break;
                }
                readEvent<mf_Count::plain, mf_Held::unknown>(s);
                continue;
            }
        }
        s.time += static_cast<uint64_t>(int64_t{mf_takeVarLen<mf_Count::plain>(s.input, s.left)});
        if constexpr (Input::kPerByte) {
            Mf_currentTime = mf_toInt32(static_cast<uint32_t>(s.time));
            Mf_currentTime64 = mf_toInt64(s.time);
        } else {
            mf_trackTime = s.time;
        }
        if (mf_roomAbove(s.left) < kEventHead) {
            // A copy whose address the call takes, so that the loop's own
            // state is never in memory.
            TrackState<Input> last = s;
            readLastEventNearTheFloor(last);
            s = last;
            break;
        }
        readEvent<mf_Count::plain, mf_Held::unknown>(s);
    }

    // Stored whatever hooks are installed: a failure on the next tag shows
    // them as they were after this track.
    s.show();
    input = s.input;
    if constexpr (!Input::kPerByte) mf_inTrack = false;
    if (Mf_onTrackEnd) Mf_onTrackEnd();
}

template void mf_readTrack(mf_ByteInput &, mf_Skip *);
template void mf_readTrack(mf_BlockInput &, mf_Skip *);
