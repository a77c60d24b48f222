// The names that mark a file as an archive to read member by member, and
// whether this build reads archives at all (libarchive; not in the Windows
// build).
#pragma once

#include <string_view>

namespace scan {

// True for a name that ends in an archive's suffix, in any case: .tar,
// .tar.gz .tgz, .tar.bz2 .tbz .tbz2, .tar.xz .txz, .tar.zst .tzst, .zip, .7z.
bool hasArchiveSuffix(std::string_view name);

// Whether this build reads archives.
bool archivesRead();

}  // namespace scan
