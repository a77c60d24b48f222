#include "records/output.h"

#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace scan {

namespace {

long writeSome(int fd, const char *bytes, std::size_t count) {
#if defined(_WIN32)
    constexpr std::size_t kMost = 1u << 30;
    return _write(fd, bytes, static_cast<unsigned>(count < kMost ? count : kMost));
#else
    return static_cast<long>(::write(fd, bytes, count));
#endif
}

}  // namespace

Output::Output(int fd, std::string *capture) : fd_(fd), capture_(capture) {
#if defined(_WIN32)
    lineBuffered_ = capture == nullptr && _isatty(fd) != 0;
#else
    lineBuffered_ = capture == nullptr && isatty(fd) != 0;
#endif
}

void Output::put(std::string_view text) {
    while (!text.empty()) {
        if (used_ == kSize) drain();
        const std::size_t count = text.size() < kSize - used_ ? text.size() : kSize - used_;
        std::memcpy(buffer_ + used_, text.data(), count);
        used_ += count;
        text.remove_prefix(count);
    }
}

void Output::drain() {
    flush();
    // After a failure the bytes are dropped, so that a scan that has not yet
    // seen the failure cannot block or grow.
    used_ = 0;
}

bool Output::flush() {
    if (error_ != 0) {
        used_ = 0;
        return false;
    }
    if (capture_ != nullptr) {
        capture_->append(buffer_, used_);
        used_ = 0;
        return true;
    }
    std::size_t done = 0;
    while (done < used_) {
        const long written = writeSome(fd_, buffer_ + done, used_ - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno != 0 ? errno : EIO;
            break;
        }
        if (written == 0) {
            error_ = EIO;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    used_ = 0;
    return error_ == 0;
}

}  // namespace scan
