#include "input/walk.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

namespace scan {

namespace fs = std::filesystem;

namespace {

std::string utf8Label(const fs::path &path) {
#if defined(_WIN32)
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.native();
#endif
}

// The OS's reason, without the C++ library's own prefix.
std::string reason(const std::error_code &error) { return error.message(); }

void walkDirectory(const fs::path &dir, const std::string &label, std::vector<Input> &found,
                   const std::function<void(std::string_view, std::string_view)> &report,
                   bool &ok) {
    std::error_code error;
    fs::directory_iterator it(dir, error);
    if (error) {
        report(label, reason(error));
        ok = false;
        return;
    }
    // Split into its parts once, not once per entry.
    const fs::path labelPath(label);
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const fs::directory_entry &entry = *it;
        const fs::path name = entry.path().filename();
        const std::string childLabel = (labelPath / name).string();
        // The entry's own type comes with the directory listing where the
        // file system gives it: a stat call per file would cost more than
        // reading many a small file.
        std::error_code statError;
        const bool link = entry.is_symlink(statError);
        if (!link && entry.is_directory(statError)) {
            walkDirectory(entry.path(), childLabel, found, report, ok);
            continue;
        }
        if (!hasMidiSuffix(utf8Label(name))) continue;
        // A link to a file is read; a link to a directory is not followed.
        const bool regular = link ? fs::is_regular_file(entry.status(statError))
                                  : entry.is_regular_file(statError);
        if (regular) found.push_back({false, entry.path(), childLabel});
    }
    if (error) {
        report(label, reason(error));
        ok = false;
    }
}

}  // namespace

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

bool addInputs(const std::string &operand, std::vector<Input> &inputs,
               const std::function<void(std::string_view, std::string_view)> &report) {
    if (operand == "-") {
        inputs.push_back({true, {}, "-"});
        return true;
    }
    const fs::path path(operand);
    std::error_code error;
    if (!fs::is_directory(path, error)) {
        // Opening it tells whether it can be read.
        inputs.push_back({false, path, operand});
        return true;
    }
    std::vector<Input> found;
    bool ok = true;
    walkDirectory(path, operand, found, report, ok);
    std::sort(found.begin(), found.end(),
              [](const Input &a, const Input &b) { return a.label < b.label; });
    inputs.insert(inputs.end(), std::make_move_iterator(found.begin()),
                  std::make_move_iterator(found.end()));
    return ok;
}

}  // namespace scan
