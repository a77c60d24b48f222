// The walk of the skip of channel-message runs, and the portable fill that
// every other fill must agree with, entry for entry (channel_skip.md).
#include "channel_skip.h"

namespace {

// The entries of position `i`, from its first three bytes: a delta time of
// one byte (b0) or two (b0 b1), then the byte `s` after it, a status byte or
// under running status the first data byte.
void fillPosition(mf_SkipTables &t, std::size_t i, unsigned b0, unsigned b1, unsigned b2) {
    const bool one = b0 < 0x80;
    const bool valid = one || b1 < 0x80;  // a delta time of three bytes or more is left
    const unsigned d = one ? 1 : 2;
    const unsigned s = one ? b1 : b2;
    t.deltaLow[i] = static_cast<uint8_t>(one ? b0 : b1);
    t.deltaHigh[i] = static_cast<uint8_t>(one ? 0 : b0 & 0x7F);
    t.status[i] = 0;
    t.step[2 * i] = 0;
    t.step[2 * i + 1] = 0;
    if (!valid || s >= 0xF0) return;  // a system status is left too
    for (unsigned count = 1; count <= 2; ++count) {
        unsigned entry;
        if (s < 0x80) {
            entry = 2 * (d + count);  // running status: the count's data bytes, no change
        } else {
            const unsigned n = (s & 0xE0) == 0xC0 ? 1 : 2;  // program and channel pressure take one
            entry = 2 * (d + 1 + n) + n - count;
        }
        t.step[2 * i + count - 1] = static_cast<uint8_t>(entry);
    }
    if (s >= 0x80) t.status[i] = static_cast<uint8_t>(s);
}

}  // namespace

void mf_fillPortable(const unsigned char *at, mf_SkipTables &tables) {
    for (std::size_t i = 0; i < mf_skipWindow; ++i) fillPosition(tables, i, at[i], at[i + 1], at[i + 2]);
}

std::size_t mf_skipChannelRun(mf_SkipTrack &track, const unsigned char *end, mf_Skip &skip) {
    const unsigned char *at = track.at;
    if (end - at < mf_skipReach || track.left <= 0) return 0;
    const unsigned char *const start = at;
    int32_t left = track.left;
    uint64_t time = track.time;
    uint32_t status = static_cast<uint32_t>(track.status);
    // The tables of the window walked, and of the next, which is worked out
    // before the walk of this one begins: the fill does not wait for the
    // walk, so that the processor runs both at once.
    mf_SkipTables *walked = &skip.tables[0];
    mf_SkipTables *ahead = &skip.tables[1];
    skip.fill(at, *walked);
    // The walk's place in the step table: the entry of the next event under
    // the running data count. It moves on by a load and an add, the one chain
    // from event to event; the rest of an event's work hangs off it.
    uint32_t place = static_cast<uint32_t>(track.dataBytes - 1);
    for (;;) {
        const bool more = end - (at + mf_skipWindow) >= mf_skipReach;
        if (more) skip.fill(at + mf_skipWindow, *ahead);
        const mf_SkipTables &t = *walked;
        // An event begins only while the chunk's count is above 0.
        const uint32_t limit = 2 * (static_cast<uint32_t>(left) < mf_skipWindow ? static_cast<uint32_t>(left)
                                                                                : uint32_t{mf_skipWindow});
        bool stopped = false;
        while (place < limit) {
            const uint32_t step = t.step[place];
            if (step == 0) {
                stopped = true;
                break;
            }
            const uint32_t j = place / 2;
            time += t.deltaLow[j] | uint32_t{t.deltaHigh[j]} << 7;
            // The status byte of a fresh status, else the one running, with
            // no branch: (next - 1) >> 8 keeps the low byte only for 0.
            const uint32_t next = t.status[j];
            status = (status & ((next - 1) >> 8)) | next;
            place += step;
        }
        const uint32_t j = place / 2;
        if (stopped || static_cast<uint32_t>(left) <= j || !more) {
            at += j;
            left -= static_cast<int32_t>(j);
            break;
        }
        // On into the next window, at the event that crosses into it.
        at += mf_skipWindow;
        left -= static_cast<int32_t>(mf_skipWindow);
        place -= uint32_t{2 * mf_skipWindow};
        mf_SkipTables *const walkedNext = ahead;
        ahead = walked;
        walked = walkedNext;
    }
    track.at = at;
    track.left = left;
    track.time = time;
    track.status = static_cast<int>(status);
    track.dataBytes = static_cast<int>(place % 2) + 1;
    return static_cast<std::size_t>(at - start);
}
