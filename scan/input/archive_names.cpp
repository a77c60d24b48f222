#include "input/archive_names.h"
#include "input/name_suffix.h"

#include <array>

namespace scan {

bool hasArchiveSuffix(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kSuffixes = {
        ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tbz", ".tbz2", ".tar.xz", ".txz", ".tar.zst", ".tzst",
        ".zip", ".7z"};
    return hasSuffixFrom(name, kSuffixes);
}

}  // namespace scan
