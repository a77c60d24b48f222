// Whether a name ends in one of a list of suffixes, in any case: how the MIDI
// files and the archives of a folder are told by their names.
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace scan {

// `suffixes` in lower case; a name that is only a suffix has none.
template <typename Suffixes>
bool hasSuffixFrom(std::string_view name, const Suffixes &suffixes) {
    for (std::string_view suffix : suffixes) {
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
