#include "input/name_list.h"
#include "input/input_file.h"

#include <algorithm>
#include <filesystem>

namespace scan {

void splitNames(std::string_view bytes, bool nulSeparated, std::vector<std::string> &names) {
    const char separator = nulSeparated ? '\0' : '\n';
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find(separator), bytes.size());
        std::string_view name = bytes.substr(0, end);
        if (!nulSeparated && !name.empty() && name.back() == '\r') name.remove_suffix(1);
        if (!name.empty()) names.emplace_back(name);
        bytes.remove_prefix(end == bytes.size() ? end : end + 1);
    }
}

int readNameList(const std::string &list, bool nulSeparated, std::vector<std::string> &names) {
    InputFile in;
    if (list == "-") {
        in.openStandardInput();
    } else if (const int error = in.open(std::filesystem::path(list)); error != 0) {
        return error;
    }
    std::string bytes;
    while (in.refill()) bytes.append(reinterpret_cast<const char *>(in.unread().at),
                                     static_cast<std::size_t>(in.unread().end - in.unread().at));
    if (in.error() != 0) return in.error();
    splitNames(bytes, nulSeparated, names);
    return 0;
}

}  // namespace scan
