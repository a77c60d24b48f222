#include "input/archive_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace scan {

bool hasArchiveSuffix(std::string_view name) {
    static constexpr std::array<std::string_view, 12> kSuffixes = {
        ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tbz", ".tbz2", ".tar.xz", ".txz", ".tar.zst", ".tzst",
        ".zip", ".7z"};
    for (std::string_view suffix : kSuffixes) {
        if (name.size() <= suffix.size()) continue;
        const std::string_view tail = name.substr(name.size() - suffix.size());
        if (std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            }))
            return true;
    }
    return false;
}

}  // namespace scan
