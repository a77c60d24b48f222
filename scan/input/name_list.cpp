#include "input/name_list.h"

#include <climits>
#include <cstring>
#include <filesystem>

namespace scan {

std::size_t longestName() {
#if defined(PATH_MAX)
    return PATH_MAX;
#else
    return 32767;  // Windows' long paths
#endif
}

int NameList::open(const std::string &list, bool nulSeparated) {
    nulSeparated_ = nulSeparated;
    ended_ = false;
    line_ = 0;
    if (list == "-") {
        in_.openStandardInput();
        return 0;
    }
    return in_.open(std::filesystem::path(list));
}

NameList::Next NameList::fail(const std::string &why) {
    message_ = (nulSeparated_ ? "name " : "line ") + std::to_string(line_) + ": " + why;
    ended_ = true;
    in_.close();
    return Next::Failed;
}

NameList::Next NameList::next(std::string &name) {
    const char separator = nulSeparated_ ? '\0' : '\n';
    name.clear();
    bool started = false;  // a line is under way
    while (!ended_) {
        ByteWindow &window = in_.unread();
        if (window.at == window.end) {
            if (beforeRead_ && !in_.readyNow()) beforeRead_();
            if (!in_.refill()) {
                if (in_.error() != 0) {
                    ++line_;
                    return fail(std::strerror(in_.error()));
                }
                ended_ = true;
                in_.close();
                break;
            }
            continue;
        }
        if (!started) {
            started = true;
            ++line_;
        }
        const auto *at = window.at;
        const auto *stop = static_cast<const unsigned char *>(
            std::memchr(at, separator, static_cast<std::size_t>(window.end - at)));
        const auto *end = stop != nullptr ? stop : window.end;
        if (!nulSeparated_ && std::memchr(at, '\0', static_cast<std::size_t>(end - at)) != nullptr)
            return fail("a NUL byte in a name (NUL-separated names need -0)");
        name.append(reinterpret_cast<const char *>(at), static_cast<std::size_t>(end - at));
        // One byte past the limit tells: a CR may still be dropped.
        if (name.size() > longestName() + 1) return fail("a name longer than " + std::to_string(longestName()) + " bytes");
        window.at = stop != nullptr ? stop + 1 : window.end;
        if (stop == nullptr) continue;
        if (!nulSeparated_ && !name.empty() && name.back() == '\r') name.pop_back();
        if (name.size() > longestName()) return fail("a name longer than " + std::to_string(longestName()) + " bytes");
        if (name.empty()) {
            started = false;
            continue;
        }
        return Next::Name;
    }
    if (!nulSeparated_ && !name.empty() && name.back() == '\r') name.pop_back();
    if (name.size() > longestName()) return fail("a name longer than " + std::to_string(longestName()) + " bytes");
    return name.empty() ? Next::End : Next::Name;
}

}  // namespace scan
