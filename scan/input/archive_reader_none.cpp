// A build without libarchive: archives are not read (see archive_names.h).
#include "input/archive_names.h"
#include "input/archive_reader.h"

#include <unistd.h>

namespace scan {

bool archivesRead() { return false; }

struct ArchiveReader::State final : ByteSource {
    long read(unsigned char *, std::size_t) override { return 0; }
    std::string failure() const override { return {}; }
};

ArchiveReader::ArchiveReader() : state_(std::make_unique<State>()) {}
ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::open(int fd) {
    ::close(fd);
    message_ = "archives are not read by this build";
    return false;
}

ArchiveReader::Next ArchiveReader::next() { return Next::End; }

ByteSource &ArchiveReader::data() { return *state_; }

bool ArchiveReader::finish() { return true; }

std::uint64_t ArchiveReader::consumed() const { return 0; }

}  // namespace scan
