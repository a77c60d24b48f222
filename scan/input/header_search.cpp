#include "input/header_search.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace scan {

namespace {

constexpr std::string_view kTag = "MThd";

std::string_view chars(const unsigned char *at, std::size_t length) {
    return {reinterpret_cast<const char *>(at), length};
}

}  // namespace

void HeaderSearch::start(ByteWindow &window) {
    // The tag's first byte within the bound, its last at most 3 bytes on.
    searching_ = true;
    left_ = kMostLeadingBytes + kTag.size();
    carried_ = 0;
    cut(window);
}

void HeaderSearch::cut(ByteWindow &window) {
    start_ = window.at;
    end_ = window.end;
    if (!searching_) return;
    if (static_cast<std::size_t>(window.end - window.at) > left_) window.end = window.at + left_;
}

ByteWindow HeaderSearch::uncut(ByteWindow window) const {
    if (searching_) window.end = end_;
    return window;
}

HeaderSearch::Next HeaderSearch::atEnd(ByteWindow &window) {
    const auto taken = static_cast<std::size_t>(window.at - start_);
    // The reader stops at the first tag, so any tag in what it took is the
    // one it found. One that began in the bytes before is looked for in
    // their last three and the first three taken now.
    unsigned char seam[6];
    std::memcpy(seam, carry_, carried_);
    const std::size_t head = std::min<std::size_t>(taken, 3);
    if (head > 0) std::memcpy(seam + carried_, start_, head);
    const bool found = chars(seam, carried_ + head).find(kTag) != std::string_view::npos ||
                       chars(start_, taken).find(kTag) != std::string_view::npos;
    if (found) {
        searching_ = false;
        window.end = end_;
        return window.at < window.end ? Next::More : Next::Read;
    }
    left_ -= taken;
    if (left_ == 0) return Next::Stop;
    // Not cut: the window is the whole of what was read.
    const std::size_t keep = std::min<std::size_t>(carried_ + head, 3);
    if (taken >= 3) {
        std::memcpy(carry_, window.at - 3, 3);
    } else {
        std::memmove(carry_, seam + carried_ + head - keep, keep);
    }
    carried_ = keep;
    return Next::Read;
}

}  // namespace scan
