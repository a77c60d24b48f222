// UTF-8 checks shared by the decoders and the output formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace scan {

// The length of the well-formed UTF-8 sequence at the start of `p` (1 to 4),
// or 0 when the bytes there are no such sequence (a stray continuation byte,
// an overlong form, a surrogate, a value above U+10FFFF, or a cut sequence).
std::size_t utf8SequenceLength(const unsigned char *p, std::size_t available);

bool isValidUtf8(const unsigned char *p, std::size_t length);
// Every byte below 0x80. Inline and eight bytes a step: it is asked of
// nearly every text, most of them a few bytes long.
inline bool isAscii(const unsigned char *p, std::size_t length) {
    std::uint64_t all = 0;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, sizeof word);
        all |= word;
    }
    for (; i < length; ++i) all |= p[i];
    return (all & 0x8080808080808080u) == 0;
}

// Appends `data` to `out` with every malformed UTF-8 sequence as U+FFFD.
void repairUtf8(const unsigned char *data, std::size_t length, std::string &out);

// The code point of the well-formed 3-byte sequence at `p` when it is one of
// the format characters that a terminal or an editor obeys as layout: the
// line and paragraph separators U+2028 and U+2029, and the bidirectional
// controls U+202A-U+202E and U+2066-U+2069, which reorder the text around
// them. 0 for any other character.
constexpr unsigned layoutControl(const unsigned char *p) {
    if (p[0] != 0xE2) return 0;
    if (p[1] == 0x80 && p[2] >= 0xA8 && p[2] <= 0xAE) return 0x2000u | (p[2] & 0x3Fu);
    if (p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9) return 0x2040u | (p[2] & 0x3Fu);
    return 0;
}

// U+FFFD, the replacement character, as UTF-8.
constexpr const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace scan
