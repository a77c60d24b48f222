// An input's bytes for the reader: one buffer for the whole run, filled by
// plain reads of the file descriptor. A file of the usual size comes in one
// read, where a stdio stream takes several of its block size and two stat
// calls besides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace scan {

// The bytes read but not yet taken, from `at` up to `end`.
struct ByteWindow {
    const unsigned char *at = nullptr;
    const unsigned char *end = nullptr;
};

// Bytes that come from elsewhere than a file descriptor: an archive's
// member, say.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to `count` bytes into `into`: how many, 0 at the end, or -1 when
    // the bytes cannot be read (failure() then says why).
    virtual long read(unsigned char *into, std::size_t count) = 0;
    virtual std::string failure() const = 0;
};

class InputFile {
public:
    InputFile() = default;
    ~InputFile() { close(); }
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    // Opens the file at `path` for reading. Returns 0, or the errno of the
    // failure: EISDIR for a directory, which opens but is no input.
    int open(const std::filesystem::path &path);
    // The same, for `path` relative to the folder open as `dirFd` (POSIX;
    // on Windows `path` is whole and `dirFd` unused).
    int openAt(int dirFd, const std::filesystem::path &path);
    // Takes over `fd`, an open file, to read it and close it.
    void adopt(int fd);
    // Gives up the open file: the caller closes it.
    int release();
    // Reads what `source` gives, until its end.
    void openSource(ByteSource &source);
    // Reads standard input. What is left of it in the buffer stays there for
    // the next use, as in a stdio stream, and so does the end once seen.
    void openStandardInput();
    // Reads `length` bytes in place (the fuzz target's way in).
    void openMemory(const unsigned char *data, std::size_t length);
    // Closes an opened file; standard input stays open.
    void close();

    // The bytes read and not yet taken: the scanner hands them to the reader
    // as one block, and puts back what the reader leaves of it.
    ByteWindow &unread() { return unread_; }
    // Whether a read would return at once (a pipe holds bytes, or is at its
    // end; a file always): else it waits for the writer.
    bool readyNow() const;
    // Once the window is empty, reads on into it. Returns false at the end
    // of the input or on a read error.
    bool refill();
    // The errno of the read that failed, or 0.
    int error() const { return error_; }
    // Why the read failed, as a message.
    std::string errorText() const;
    // The bytes read since the input was opened.
    std::uint64_t bytesRead() const { return bytesRead_; }
    // Hands `take` every byte of the input from its start, block by block,
    // without moving on what refill() reads: a file in memory, or a regular
    // file from its first byte (all that the reader can be given of it, and
    // maybe more, when it is read from further on). False, with maybe part
    // handed, where the input cannot be read twice (a pipe, an archive's
    // member; any input on Windows) or a read fails.
    bool rereadWhole(const std::function<void(const unsigned char *, std::size_t)> &take);

private:
    int fd_ = -1;
    bool owned_ = false;  // fd_ is closed with the input
    bool ended_ = false;  // a read gave the end or an error: no more reads
    int error_ = 0;
    std::uint64_t bytesRead_ = 0;
    ByteSource *source_ = nullptr;
    std::string sourceFailure_;
    std::unique_ptr<unsigned char[]> buffer_;
    ByteWindow unread_;
    ByteWindow memory_;  // all of an input in memory
};

}  // namespace scan
