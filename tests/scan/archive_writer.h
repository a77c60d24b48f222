// Archives for the tests, written through libarchive: each kind that
// midiscan reads, with members as the test gives them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Member {
    std::string name;
    std::string bytes;
};

struct ArchiveKind {
    const char *name;    // as a test case's name: "tar_gz"
    const char *suffix;  // ".tar.gz"
    const char *format;  // libarchive's format name: "pax", "zip", "7zip"
    const char *filter;  // libarchive's filter name, or "" for none
};

// Every kind: tar plain and with gzip, bzip2, xz and zstd, zip, 7z.
const std::vector<ArchiveKind> &archiveKinds();

// Writes `members` in order to an archive of `kind` at `path`. `options`
// are libarchive's write options ("zip:encryption=zipcrypt"); `passphrase`
// encrypts where the options ask for it.
void writeArchive(const std::string &path, const ArchiveKind &kind, const std::vector<Member> &members,
                  const std::string &options = "", const std::string &passphrase = "");

// A member of `size` bytes whose bytes `fill` writes a piece at a time
// (`fill(buffer, offset)` fills the whole buffer): one far larger than
// memory needs no room for itself.
void writeLargeMember(const std::string &path, const ArchiveKind &kind, const std::string &name,
                      std::uint64_t size, const std::function<void(std::string &, std::uint64_t)> &fill);
