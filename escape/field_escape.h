// Bytes escaped for the record formats, so that a text or a path is always
// one field on one line. Also what puts a file name into a message on
// standard error, in midiscan and miditext alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scan {

// The most bytes that escaping can make of one input byte.
constexpr std::size_t kTsvGrowth = 4;   // a byte as \xHH
constexpr std::size_t kJsonGrowth = 6;  // a control as \u00HH

// Bytes as a TSV field: valid UTF-8 stays, except that `\` becomes `\\`,
// tab, line feed and carriage return `\t`, `\n`, `\r`, any other C0 control
// and U+007F `\xHH`, a C1 control (U+0080-U+009F) `\u00HH`, a line or
// paragraph separator or bidirectional control (layoutControl in utf8.h)
// `\u20HH`, and each byte of an invalid sequence `\xHH`. Writes at most kTsvGrowth bytes per byte
// from `out` on; returns the end.
char *escapeTsv(char *out, std::string_view bytes);
// Bytes as the inside of a JSON string: invalid UTF-8 as U+FFFD, controls
// (C0, U+007F, C1) and layout controls as \uXXXX, `"` and `\` escaped; at most kJsonGrowth bytes
// per byte.
char *escapeJson(char *out, std::string_view bytes);

// escapeTsv() and escapeJson() of a text of `length` bytes a slice at a
// time: escapes text[at, stop) and leaves `at` after the last byte taken. A
// UTF-8 sequence that starts before `stop` is taken whole, up to
// kPartOvershoot bytes past it, and judged against the text's end, so that
// the slices, each from where the last one left `at`, give what the whole
// text does.
char *escapeTsvPart(char *out, const unsigned char *text, std::size_t &at, std::size_t stop,
                    std::size_t length);
char *escapeJsonPart(char *out, const unsigned char *text, std::size_t &at, std::size_t stop,
                     std::size_t length);
constexpr std::size_t kPartOvershoot = 3;

void appendTsvField(std::string &out, std::string_view bytes);
void appendJsonString(std::string &out, std::string_view bytes);
// A name as a TSV field, for a message.
std::string tsvField(std::string_view bytes);

// `prefix`, then the two lower-case hex digits of `value` (0-255).
char *hexByte(char *out, const char *prefix, unsigned value);

}  // namespace scan
