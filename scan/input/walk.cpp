#include "input/walk.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace scan {

bool hasMidiSuffix(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kSuffixes = {".mid", ".midi", ".kar", ".rmi",
                                                                  ".smf"};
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
