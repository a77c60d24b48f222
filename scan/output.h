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
    void putDecimal(std::int64_t value);
    // `value` with six digits after the point, as %.6f writes it.
    void putFixed6(double value);
    // The shortest text that reads back as `value`, with ".0" added to a
    // whole number, so that a reader of JSON sees a number with a fraction.
    void putShortest(double value);

    // A record ends here: on a terminal the line goes out now.
    void endRecord() {
        put('\n');
        if (lineBuffered_) flush();
    }

    // Writes out what is buffered. Returns false once any write has failed;
    // then nothing more is written, and error() is the errno of the failure.
    bool flush();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

private:
    static constexpr std::size_t kSize = 1 << 16;
    void drain();

    int fd_;
    std::string *capture_;
    bool lineBuffered_ = false;
    int error_ = 0;
    std::size_t used_ = 0;
    char buffer_[kSize];
};

}  // namespace scan
