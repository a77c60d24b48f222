// An archive read member by member as a stream (libarchive): tar, with or
// without gzip, bzip2, xz or zstd, zip and 7z. Nothing is unpacked to disk:
// a member's bytes go from the archive's decoder straight into the reader's
// block source, a buffer at a time, so memory stays bounded whatever a
// member's size or ratio.
#pragma once

#include "input/input_file.h"

#include <cstdint>
#include <memory>
#include <string>

namespace scan {

class ArchiveReader {
public:
    enum class Next {
        Member,  // a member to read: name(), data()
        Fault,   // a fault of the archive (message()); the reading goes on
        End,     // no more members
    };

    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    // Reads the archive open as `fd`, which it takes over. False, with
    // message(), when it is no archive that can be read.
    bool open(int fd);
    // The next member a folder walk would choose (a regular file with a
    // MIDI suffix), or a fault, or the end. A fault that ends the archive
    // (cut short, say) is given once, and End follows.
    Next next();
    // The member's path in the archive, without a leading "./" or "/".
    const std::string &name() const { return name_; }
    // The member's bytes, from its start.
    ByteSource &data();
    // Reads what the scan left of the member, so that a fault at its end (a
    // bad checksum) is seen. False, with message(), for a fault that the
    // scan did not meet already.
    bool finish();
    const std::string &message() const { return message_; }
    // The bytes of the archive file read so far (before decompression).
    std::uint64_t consumed() const;

    struct State;

private:
    std::unique_ptr<State> state_;
    std::string name_;
    std::string message_;
};

}  // namespace scan
