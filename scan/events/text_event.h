// One text meta-event as the scanner passes it on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

constexpr std::array<std::string_view, 16> kTypeNames = {
    "",        "text",    "copyright", "track_name", "instrument", "lyric",
    "marker",  "cue_point", "program_name", "device_name", "meta_0a", "meta_0b",
    "meta_0c", "meta_0d", "meta_0e",   "meta_0f",
};

// Whether a text holds a CR or an LF, without a branch on its bytes: a
// short text's loop then costs no mispredicted exit per byte tested.
inline bool holdsLineEnd(const unsigned char *data, std::size_t length) {
    bool lineEnd = false;
    for (std::size_t i = 0; i < length; ++i) lineEnd |= (data[i] == '\r') | (data[i] == '\n');
    return lineEnd;
}

// `text` for 0x01, ... `device_name` for 0x09, `meta_0a` ... `meta_0f`; ""
// for any other number.
constexpr std::string_view typeName(int type) {
    return type >= 1 && type <= 15 ? kTypeNames[static_cast<std::size_t>(type)] : "";
}

// The meta type that a type item names, as `midiscan -t` and the Python
// module take it (a name above, or 1-15 in decimal or 0x hex), or 0 for none.
int parseType(const std::string &item);

}  // namespace scan
