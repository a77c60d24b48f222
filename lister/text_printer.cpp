// The text printer: one line per text event, safe to show on a terminal.
#include "lister.h"

#include <cstddef>

namespace {

constexpr bool isPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

// Copies `count` bytes, each non-printable one as '?'.
void translate(char *out, const unsigned char *data, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = data[i];
        out[i] = isPrintable(c) ? static_cast<char>(c) : '?';
    }
}

// Into stdout's buffer, on glibc without taking the stream's lock: one
// thread writes. (msvcrt.dll, which mingw-w64 links by default, exports no
// unlocked fwrite.)
void writeOut(const char *bytes, std::size_t count) {
#if defined(__GLIBC__)
    fwrite_unlocked(bytes, 1, count, stdout);
#else
    std::fwrite(bytes, 1, count, stdout);
#endif
}

// Room for `count` bytes at the write position of stdout's buffer, taken at
// once, or null when they do not fit. glibc's stream keeps its write
// pointers in the open (its putc_unlocked macro uses them), so that a short
// line costs no call at all. A line-buffered or unbuffered stream always
// looks full here, so a terminal still gets every line through fwrite and
// its flush at the newline; so does a stream whose buffer is not set up yet.
char *reserveOut(std::size_t count) {
#if defined(__GLIBC__)
    std::FILE *out = stdout;
    if (static_cast<std::size_t>(out->_IO_write_end - out->_IO_write_ptr) < count) return nullptr;
    char *at = out->_IO_write_ptr;
    out->_IO_write_ptr += count;
    return at;
#else
    static_cast<void>(count);
    return nullptr;
#endif
}

// A line that does not go straight into the stream's buffer is built here and
// costs one write call, not one per byte. A long text goes out in blocks of
// this size, which stdio passes on in whole writes of its own; the pages past
// a short line's end are never touched.
constexpr std::size_t kBlock = 1 << 16;
char block[kBlock + 1];

}  // namespace

void lister_printText(int /*type*/, int length, const unsigned char *data) {
    // The newline goes out with the text's last bytes; a text-mode stream
    // turns it into the platform's line end all the same.
    std::size_t remaining = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (char *out = reserveOut(remaining + 1)) {
        translate(out, data, remaining);
        out[remaining] = '\n';
        return;
    }
    do {
        std::size_t count = remaining < kBlock ? remaining : kBlock;
        translate(block, data, count);
        data += count;
        remaining -= count;
        if (remaining == 0) block[count++] = '\n';
        writeOut(block, count);
    } while (remaining > 0);
}
