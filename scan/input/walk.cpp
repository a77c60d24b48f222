#include "input/walk.h"
#include "input/name_suffix.h"

#include <array>

namespace scan {

bool hasMidiSuffix(std::string_view name) {
    static constexpr std::array<std::string_view, 5> kSuffixes = {".mid", ".midi", ".kar", ".rmi",
                                                                  ".smf"};
    return hasSuffixFrom(name, kSuffixes);
}

}  // namespace scan
