// One text meta-event as the scanner passes it on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scan {

struct TextEvent {
    std::uint32_t track;  // index of the track chunk, from 0
    // Ticks from the track's start: the reader's Mf_currentTime64, the sum
    // of the track's delta times in 64 bits (below 0 after deltas that read
    // as negative).
    std::int64_t tick;
    int type;  // 0x01 to 0x0F
    const unsigned char *data;
    std::size_t length;
};

}  // namespace scan
