// UTF-8 checks shared by the decoders and the output formats.
#pragma once

#include <cstddef>
#include <string>

namespace scan {

// The length of the well-formed UTF-8 sequence at the start of `p` (1 to 4),
// or 0 when the bytes there are no such sequence (a stray continuation byte,
// an overlong form, a surrogate, a value above U+10FFFF, or a cut sequence).
std::size_t utf8SequenceLength(const unsigned char *p, std::size_t available);

bool isValidUtf8(const unsigned char *p, std::size_t length);
// Every byte below 0x80.
bool isAscii(const unsigned char *p, std::size_t length);

// Appends `data` to `out` with every malformed UTF-8 sequence as U+FFFD.
void repairUtf8(const unsigned char *data, std::size_t length, std::string &out);

// U+FFFD, the replacement character, as UTF-8.
constexpr const char kReplacement[] = "\xEF\xBF\xBD";

}  // namespace scan
