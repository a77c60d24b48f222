// The walk of the skip of channel-message runs, and the portable fill that
// every other fill must agree with, entry for entry (channel_skip.md).
#include "channel_skip.h"

#include <cstring>

namespace {

constexpr uint32_t kStride = mf_skipTableStride;
constexpr uint32_t kTableBytes = kStride * sizeof(int16_t);

// The entries of position `i` for the three data counts, with `d` the
// delta time's bytes (1 or 2) and `s` the byte after it.
void fillPosition(mf_SkipTables &t, std::size_t i, unsigned b0, unsigned b1, unsigned b2) {
    const bool one = b0 < 0x80;
    const bool two = !one && b1 < 0x80;
    const unsigned d = one ? 1 : 2;
    const unsigned s = one ? b1 : b2;
    t.deltaLow[i] = static_cast<uint8_t>(one ? b0 : b1);
    t.deltaHigh[i] = static_cast<uint8_t>(one ? 0 : b0 & 0x7F);
    t.status[i] = 0;
    t.step[i] = 0;
    t.step[kStride + i] = 0;
    if (!one && !two) return;  // a delta time of three bytes or more
    if (s < 0x80) {
        // Running status: the step depends on the running data count.
        t.step[i] = static_cast<int16_t>(2 * (d + 1));
        t.step[kStride + i] = static_cast<int16_t>(2 * (d + 2));
        return;
    }
    if (s >= 0xF0) return;  // a system status
    const unsigned n = (s & 0xE0) == 0xC0 ? 1 : 2;  // program and channel pressure take one
    t.status[i] = static_cast<uint8_t>(s);
    for (unsigned count = 1; count <= 2; ++count)
        t.step[(count - 1) * kStride + i] =
            static_cast<int16_t>(2 * (static_cast<int>(d + 1 + n) + (static_cast<int>(n) - static_cast<int>(count)) * 256));
}

}  // namespace

void mf_fillPortable(const unsigned char *at, mf_SkipTables &tables) {
    for (std::size_t i = 0; i < mf_skipWindow; ++i) fillPosition(tables, i, at[i], at[i + 1], at[i + 2]);
}

std::size_t mf_skipChannelRun(mf_SkipTrack &track, const unsigned char *end, mf_Skip &skip) {
    const unsigned char *const start = track.at;
    const unsigned char *at = track.at;
    int32_t left = track.left;
    uint64_t time = track.time;
    uint32_t status = static_cast<uint32_t>(track.status);
    mf_SkipTables &t = skip.tables;
    // The walk's place: the entry of the next event, in the table of the
    // running data count. It is followed by a load and an add of the entry
    // (an offset in bytes) alone, the one chain from event to event; the
    // rest of an event's work hangs off it.
    const unsigned char *const tables = reinterpret_cast<const unsigned char *>(t.step);
    uint32_t table = static_cast<uint32_t>(track.dataBytes - 1) * kTableBytes;
    bool stopped = false;
    while (!stopped && left > 0 && end - at >= mf_skipReach) {
        skip.fill(at, t);
        // An event begins only while the chunk's count is above 0.
        const uint32_t limit = static_cast<uint32_t>(left) < mf_skipWindow ? static_cast<uint32_t>(left)
                                                                           : uint32_t{mf_skipWindow};
        const unsigned char *place = tables + table;
        uint32_t j = 0;
        do {
            int16_t step;
            std::memcpy(&step, place, sizeof step);
            if (step == 0) {
                stopped = true;
                break;
            }
            time += t.deltaLow[j] | uint32_t{t.deltaHigh[j]} << 7;
            // The status byte of a fresh status, else the one running, with
            // no branch: (next - 1) >> 8 keeps the low byte only for 0.
            const uint32_t next = t.status[j];
            status = (status & ((next - 1) >> 8)) | next;
            place += step;
            j = static_cast<uint32_t>(place - tables) % kTableBytes / sizeof(int16_t);
        } while (j < limit);
        table = static_cast<uint32_t>(place - tables) / kTableBytes * kTableBytes;
        at += j;
        left -= static_cast<int32_t>(j);
    }
    track.at = at;
    track.left = left;
    track.time = time;
    track.status = static_cast<int>(status);
    track.dataBytes = static_cast<int>(table / kTableBytes) + 1;
    return static_cast<std::size_t>(at - start);
}
