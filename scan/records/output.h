// Standard output through a buffer of its own: whole records go out in large
// writes, and a failed write is kept as an error instead of being lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace scan {

class Output {
public:
    // Writes to file descriptor `fd`; with `capture`, into that string
    // instead (the fuzz target's way to see the output).
    explicit Output(int fd, std::string *capture = nullptr);
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void put(char c) {
        if (used_ == kSize) drain();
        buffer_[used_++] = c;
    }
    void put(std::string_view text);
    // The buffer's size: the most that reserve() gives room for.
    static constexpr std::size_t kSize = 1 << 16;
    // Room for `count` bytes at the write position, or null when more than
    // the buffer holds; commit() or advance() then says how many were written.
    char *reserve(std::size_t count) {
        if (count > kSize) return nullptr;
        if (kSize - used_ < count) drain();
        return buffer_ + used_;
    }
    // A record of `count` bytes, its line end included, is in place.
    void commit(std::size_t count) {
        used_ += count;
        recordDone();
    }
    // `count` bytes of a record that goes on are in place.
    void advance(std::size_t count) { used_ += count; }
    // On a terminal a record goes out at once.
    void recordDone() {
        if (lineBuffered_) flush();
    }

    // A record ends here: on a terminal the line goes out now.
    void endRecord() {
        put('\n');
        recordDone();
    }

    // Writes out what is buffered. Returns false once any write has failed;
    // then nothing more is written, and error() is the errno of the failure.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    void drain();

    int fd_;
    std::string *capture_;
    bool lineBuffered_ = false;
    int error_ = 0;
    std::size_t used_ = 0;
    char buffer_[kSize];
};

}  // namespace scan
