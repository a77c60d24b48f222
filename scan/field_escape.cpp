#include "field_escape.h"
#include "utf8.h"

#include <cstring>

namespace scan {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Bytes that both formats pass through unchanged.
constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

// Copies runs of plain bytes and whole valid UTF-8 sequences, and hands the
// rest on: control(code point) for C0, DEL and C1 characters, other(byte)
// for '\\' and '"', invalid(byte) for each byte of a malformed sequence.
template <typename Control, typename Other, typename Invalid>
char *walk(char *out, std::string_view bytes, Control control, Other other, Invalid invalid) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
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
        } else {
            std::memcpy(out, p + i, step);
            out += step;
            i += step;
        }
    }
    return out;
}

}  // namespace

// Writes the low eight bits of `value` as two digits, with no terminating null.
char *hexByte(char *out, const char *prefix, unsigned value) {
    while (*prefix != '\0') *out++ = *prefix++;
    *out++ = kHexDigits[(value >> 4) & 0xF];
    *out++ = kHexDigits[value & 0xF];
    return out;
}

char *escapeTsv(char *out, std::string_view bytes) {
    return walk(
        out, bytes,
        [](char *at, unsigned code) {
            switch (code) {
            case '\t': *at++ = '\\'; *at++ = 't'; return at;
            case '\n': *at++ = '\\'; *at++ = 'n'; return at;
            case '\r': *at++ = '\\'; *at++ = 'r'; return at;
            default: return hexByte(at, code >= 0x80 ? "\\u00" : "\\x", code);
            }
        },
        [](char *at, unsigned char c) {
            if (c == '\\') *at++ = '\\';
            *at++ = static_cast<char>(c);
            return at;
        },
        [](char *at, unsigned char c) { return hexByte(at, "\\x", c); });
}

char *escapeJson(char *out, std::string_view bytes) {
    return walk(
        out, bytes,
        [](char *at, unsigned code) {
            switch (code) {
            case '\t': *at++ = '\\'; *at++ = 't'; return at;
            case '\n': *at++ = '\\'; *at++ = 'n'; return at;
            case '\r': *at++ = '\\'; *at++ = 'r'; return at;
            case '\b': *at++ = '\\'; *at++ = 'b'; return at;
            case '\f': *at++ = '\\'; *at++ = 'f'; return at;
            default: return hexByte(at, "\\u00", code);
            }
        },
        [](char *at, unsigned char c) {
            *at++ = '\\';
            *at++ = static_cast<char>(c);
            return at;
        },
        [](char *at, unsigned char) {
            std::memcpy(at, kReplacement, 3);
            return at + 3;
        });
}

}  // namespace scan
