#include "events/text_event.h"

#include <cctype>
#include <cstdlib>

namespace scan {

int parseType(const std::string &item) {
    for (int type = 1; type <= 15; ++type)
        if (item == typeName(type)) return type;
    if (item.empty()) return 0;
    const bool isHex = item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X');
    const std::string digits = isHex ? item.substr(2) : item;
    if (digits.empty() || digits.size() > 4) return 0;
    for (char c : digits)
        if (!(isHex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return 0;
    const long value = std::strtol(digits.c_str(), nullptr, isHex ? 16 : 10);
    return value >= 1 && value <= 15 ? static_cast<int>(value) : 0;
}

}  // namespace scan
