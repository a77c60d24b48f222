#include "field_escape.h"
#include "utf8.h"

#include <cstring>

namespace scan {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes that both formats pass through unchanged.
constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

// Copies runs of plain bytes and whole valid UTF-8 sequences of p[at, stop),
// and hands the rest on: control(code point) for C0, DEL and C1 characters,
// other(byte) for '\\' and '"', invalid(byte) for each byte of a malformed
// sequence; a layout control (utf8.h) becomes \\u20HH in both formats. A
// sequence that starts before `stop` is taken whole and judged against the
// text's end `n`; `at` is left after the last byte taken.
template <typename Control, typename Other, typename Invalid>
char *walk(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n,
           Control control, Other other, Invalid invalid) {
    std::size_t i = at;
    while (i < stop) {
        const unsigned char c = p[i];
        if (isPlain(c)) {
            *out++ = static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out = control(out, c);
            ++i;
        } else if (c < 0x80) {
            out = other(out, c);
            ++i;
        } else if (const std::size_t step = utf8SequenceLength(p + i, n - i); step == 0) {
            out = invalid(out, c);
            ++i;
        } else if (step == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            out = control(out, p[i + 1]);
            i += 2;
        } else if (const unsigned code = step == 3 ? layoutControl(p + i) : 0; code != 0) {
            out = hexByte(out, "\\u20", code & 0xFF);
            i += 3;
        } else {
            std::memcpy(out, p + i, step);
            out += step;
            i += step;
        }
    }
    at = i;
    return out;
}

char *walkTsv(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n) {
    return walk(
        out, p, at, stop, n,
        [](char *to, unsigned code) {
            switch (code) {
            case '\t': *to++ = '\\'; *to++ = 't'; return to;
            case '\n': *to++ = '\\'; *to++ = 'n'; return to;
            case '\r': *to++ = '\\'; *to++ = 'r'; return to;
            default: return hexByte(to, code >= 0x80 ? "\\u00" : "\\x", code);
            }
        },
        [](char *to, unsigned char c) {
            if (c == '\\') *to++ = '\\';
            *to++ = static_cast<char>(c);
            return to;
        },
        [](char *to, unsigned char c) { return hexByte(to, "\\x", c); });
}

char *walkJson(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n) {
    return walk(
        out, p, at, stop, n,
        [](char *to, unsigned code) {
            switch (code) {
            case '\t': *to++ = '\\'; *to++ = 't'; return to;
            case '\n': *to++ = '\\'; *to++ = 'n'; return to;
            case '\r': *to++ = '\\'; *to++ = 'r'; return to;
            case '\b': *to++ = '\\'; *to++ = 'b'; return to;
            case '\f': *to++ = '\\'; *to++ = 'f'; return to;
            default: return hexByte(to, "\\u00", code);
            }
        },
        [](char *to, unsigned char c) {
            *to++ = '\\';
            *to++ = static_cast<char>(c);
            return to;
        },
        [](char *to, unsigned char) {
            std::memcpy(to, kReplacement, 3);
            return to + 3;
        });
}

const unsigned char *bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char *>(text.data());
}

}  // namespace

char *hexByte(char *out, const char *prefix, unsigned value) {
    while (*prefix != '\0') *out++ = *prefix++;
    *out++ = kHexDigits[(value >> 4) & 0xF];
    *out++ = kHexDigits[value & 0xF];
    return out;
}

char *escapeTsv(char *out, std::string_view bytes) {
    std::size_t at = 0;
    return walkTsv(out, bytesOf(bytes), at, bytes.size(), bytes.size());
}

char *escapeJson(char *out, std::string_view bytes) {
    std::size_t at = 0;
    return walkJson(out, bytesOf(bytes), at, bytes.size(), bytes.size());
}

char *escapeTsvPart(char *out, const unsigned char *text, std::size_t &at, std::size_t stop,
                    std::size_t length) {
    return walkTsv(out, text, at, stop, length);
}

char *escapeJsonPart(char *out, const unsigned char *text, std::size_t &at, std::size_t stop,
                     std::size_t length) {
    return walkJson(out, text, at, stop, length);
}

}  // namespace scan
