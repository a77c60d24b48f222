// One text meta-event as the scanner passes it on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scan {

struct TextEvent {
    std::uint32_t track;  // index of the track chunk, from 0
    // Ticks from the track's start, summed without wrapping round; its low
    // 32 bits, read as signed, are the reader's Mf_currentTime.
    std::uint64_t tick;
    int type;  // 0x01 to 0x0F
    const unsigned char *data;
    std::size_t length;

    std::int32_t readerTick() const {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(tick));
    }
};

}  // namespace scan
