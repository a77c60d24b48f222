// The text printer: one line per text event, safe to show on a terminal.
#include "lister.h"

#include <cstddef>

namespace {

constexpr bool isPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

}  // namespace

void lister_printText(int /*type*/, int length, const unsigned char *data) {
    // The text goes out in blocks through stdio's buffer: one write call per
    // block rather than one per byte. It holds no newline, so a text-mode
    // stream converts nothing but the final one.
    char block[4096];
    std::size_t remaining = length > 0 ? static_cast<std::size_t>(length) : 0;
    while (remaining > 0) {
        const std::size_t count = remaining < sizeof block ? remaining : sizeof block;
        for (std::size_t i = 0; i < count; ++i) {
            const unsigned char c = data[i];
            block[i] = isPrintable(c) ? static_cast<char>(c) : '?';
        }
        std::fwrite(block, 1, count, stdout);
        data += count;
        remaining -= count;
    }
    std::putc('\n', stdout);
}
