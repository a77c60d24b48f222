// NFC with Debian's libutf8proc.
#include "decode/unicode_form.h"

#include <cstdlib>
#include <utf8proc.h>

namespace scan {

void toNfc(std::string &text, std::size_t from) {
    if (from >= text.size()) return;
    utf8proc_uint8_t *mapped = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t *>(text.data() + from),
                     static_cast<utf8proc_ssize_t>(text.size() - from), &mapped,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length >= 0) text.replace(from, std::string::npos, reinterpret_cast<const char *>(mapped),
                                  static_cast<std::size_t>(length));
    std::free(mapped);
}

}  // namespace scan
