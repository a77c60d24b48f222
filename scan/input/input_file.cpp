#include "input/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace scan {

namespace {

// Large enough for most MIDI files at once, small enough to stay in cache.
constexpr std::size_t kBufferSize = 1 << 16;

#if defined(_WIN32)
int openForReading(int dirFd, const std::filesystem::path &path) {
    (void)dirFd;
    return _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
}
long readSome(int fd, unsigned char *into, std::size_t count) {
    return _read(fd, into, static_cast<unsigned>(count));
}
int closeFile(int fd) { return _close(fd); }
bool isDirectory(int fd) {
    struct _stat64 info {};
    return _fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}
#else
int openForReading(int dirFd, const std::filesystem::path &path) {
    return ::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC);
}
long readSome(int fd, unsigned char *into, std::size_t count) {
    return static_cast<long>(::read(fd, into, count));
}
int closeFile(int fd) { return ::close(fd); }
bool isDirectory(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

}  // namespace

int InputFile::open(const std::filesystem::path &path) {
#if defined(_WIN32)
    return openAt(-1, path);
#else
    return openAt(AT_FDCWD, path);
#endif
}

int InputFile::openAt(int dirFd, const std::filesystem::path &path) {
    close();
    bytesRead_ = 0;
    const int fd = openForReading(dirFd, path);
    if (fd < 0) return errno;
    if (isDirectory(fd)) {
        closeFile(fd);
        return EISDIR;
    }
    fd_ = fd;
    owned_ = true;
    ended_ = false;
    error_ = 0;
    unread_ = {};
    return 0;
}

void InputFile::adopt(int fd) {
    close();
    bytesRead_ = 0;
    fd_ = fd;
    owned_ = true;
    ended_ = false;
    error_ = 0;
    unread_ = {};
}

int InputFile::release() {
    const int fd = owned_ ? fd_ : -1;
    fd_ = -1;
    owned_ = false;
    return fd;
}

void InputFile::openSource(ByteSource &source) {
    close();
    bytesRead_ = 0;
    source_ = &source;
    ended_ = false;
    error_ = 0;
    unread_ = {};
}

std::string InputFile::errorText() const {
    if (error_ == 0) return {};
    if (!sourceFailure_.empty()) return sourceFailure_;
    return std::strerror(error_);
}

void InputFile::openStandardInput() {
    close();
    bytesRead_ = 0;
    fd_ = 0;
    owned_ = false;
}

void InputFile::openMemory(const unsigned char *data, std::size_t length) {
    close();
    unread_ = {data, data + length};
    memory_ = unread_;
    ended_ = true;
    error_ = 0;
}

void InputFile::close() {
    if (owned_) closeFile(fd_);
    fd_ = -1;
    owned_ = false;
    source_ = nullptr;
    memory_ = {};
}

bool InputFile::readyNow() const {
#if defined(_WIN32)
    return false;
#else
    if (fd_ < 0) return true;
    pollfd wanted{fd_, POLLIN, 0};
    return ::poll(&wanted, 1, 0) != 0;
#endif
}

bool InputFile::rereadWhole(const std::function<void(const unsigned char *, std::size_t)> &take) {
    if (memory_.at != nullptr) {
        take(memory_.at, static_cast<std::size_t>(memory_.end - memory_.at));
        return true;
    }
#if defined(_WIN32)
    (void)take;
    return false;
#else
    struct stat info {};
    if (fd_ < 0 || source_ != nullptr || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A buffer of its own: the window in buffer_ is still the reader's.
    std::unique_ptr<unsigned char[]> bytes = std::make_unique<unsigned char[]>(kBufferSize);
    for (off_t offset = 0;;) {
        const ssize_t count = ::pread(fd_, bytes.get(), kBufferSize, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        take(bytes.get(), static_cast<std::size_t>(count));
        offset += count;
    }
#endif
}

bool InputFile::refill() {
    if (ended_ || (fd_ < 0 && source_ == nullptr)) return false;
    if (buffer_ == nullptr) buffer_ = std::make_unique<unsigned char[]>(kBufferSize);
    if (source_ != nullptr) {
        const long count = source_->read(buffer_.get(), kBufferSize);
        if (count > 0) {
            unread_ = {buffer_.get(), buffer_.get() + count};
            bytesRead_ += static_cast<std::uint64_t>(count);
            return true;
        }
        if (count < 0) {
            error_ = EIO;
            sourceFailure_ = source_->failure();
        }
        ended_ = true;
        return false;
    }
    sourceFailure_.clear();
    for (;;) {
        const long count = readSome(fd_, buffer_.get(), kBufferSize);
        if (count > 0) {
            unread_ = {buffer_.get(), buffer_.get() + count};
            bytesRead_ += static_cast<std::uint64_t>(count);
            return true;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) error_ = errno != 0 ? errno : EIO;
        ended_ = true;
        return false;
    }
}

}  // namespace scan
