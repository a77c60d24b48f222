// The detector: Debian's libuchardet, made for guessing the set of a text.
#include "charset_detector.h"

#include <uchardet.h>

namespace scan {

CharsetDetector::CharsetDetector() : state_(uchardet_new()) {}

CharsetDetector::~CharsetDetector() {
    if (state_ != nullptr) uchardet_delete(static_cast<uchardet_t>(state_));
}

void CharsetDetector::feed(const unsigned char *data, std::size_t length) {
    if (state_ == nullptr || length == 0) return;
    uchardet_handle_data(static_cast<uchardet_t>(state_), reinterpret_cast<const char *>(data),
                         length);
}

std::string CharsetDetector::finish() {
    if (state_ == nullptr) return "";
    uchardet_data_end(static_cast<uchardet_t>(state_));
    const char *name = uchardet_get_charset(static_cast<uchardet_t>(state_));
    std::string found = name != nullptr ? name : "";
    uchardet_reset(static_cast<uchardet_t>(state_));
    return found;
}

}  // namespace scan
