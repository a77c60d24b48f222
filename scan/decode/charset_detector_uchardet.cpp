// The detector: Debian's libuchardet, made for guessing the set of a text.
#include "decode/charset_detector.h"

#include <uchardet.h>

namespace scan {

struct CharsetDetector::State {
    uchardet_t handle = uchardet_new();
    ~State() {
        if (handle != nullptr) uchardet_delete(handle);
    }
};

CharsetDetector::CharsetDetector() : state_(std::make_unique<State>()) {}
CharsetDetector::~CharsetDetector() = default;

std::string CharsetDetector::guess(const unsigned char *data, std::size_t length) {
    const uchardet_t handle = state_->handle;
    if (handle == nullptr || length == 0) return "";
    uchardet_handle_data(handle, reinterpret_cast<const char *>(data), length);
    uchardet_data_end(handle);
    const char *name = uchardet_get_charset(handle);
    std::string found = name != nullptr ? name : "";
    uchardet_reset(handle);
    return found;
}

}  // namespace scan
