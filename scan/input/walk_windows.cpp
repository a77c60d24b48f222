// The walk on Windows: each folder listed whole through std::filesystem by
// its full path, then closed.
#include "input/archive_names.h"
#include "input/walk.h"

#include <algorithm>
#include <system_error>

namespace scan {

namespace fs = std::filesystem;

namespace {

fs::path current_;  // the folder to list next

constexpr char kSeparator = static_cast<char>(fs::path::preferred_separator);

std::string utf8(const fs::path &path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

enum class Type : unsigned char { Folder, File, Failed };

struct Entry {
    std::string key;  // the name, with a separator after a folder's
    Type type;
    fs::path path;
    std::string reason;
};

}  // namespace

struct Walk::Frame {
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::size_t labelLength = 0;
};

std::string canonicalName(const std::string &path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(fs::u8path(path), error);
    return error ? path : utf8(resolved);
}

Walk::Walk(bool archives, bool keys) : archives_(archives), keys_(keys) {}

Walk::~Walk() = default;

void Walk::start(const std::string &operand) {
    frames_.clear();
    pending_.reset();
    label_ = operand;
    Input failure;
    if (!descend(operand, failure)) pending_ = std::make_unique<Input>(std::move(failure));
}

bool Walk::descend(const std::string &name, Input &failure) {
    (void)name;
    std::error_code error;
    fs::directory_iterator it(frames_.empty() ? fs::path(label_) : current_, error);
    if (error) {
        failure.kind = Input::Kind::Failure;
        failure.label = label_;
        failure.reason = error.message();
        return false;
    }
    auto frame = std::make_unique<Frame>();
    frame->labelLength = label_.size();
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) break;
        const fs::directory_entry &entry = *it;
        // Labels as the operands are given (the ANSI code page); suffixes
        // looked for in UTF-8.
        const std::string entryName = entry.path().filename().string();
        const std::string suffixed = utf8(entry.path().filename());
        std::error_code statError;
        const bool link = entry.is_symlink(statError);
        if (!link && entry.is_directory(statError)) {
            frame->entries.push_back({entryName + kSeparator, Type::Folder, entry.path(), {}});
            continue;
        }
        if (!hasMidiSuffix(suffixed) && !(archives_ && hasArchiveSuffix(suffixed))) continue;
        const bool regular = link ? fs::is_regular_file(entry.status(statError)) : entry.is_regular_file(statError);
        if (statError) {
            frame->entries.push_back({entryName, Type::Failed, entry.path(), statError.message()});
        } else if (regular) {
            frame->entries.push_back({entryName, Type::File, entry.path(), {}});
        }
    }
    std::sort(frame->entries.begin(), frame->entries.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });
    frames_.push_back(std::move(frame));
    if (error) {
        auto listed = std::make_unique<Input>();
        listed->kind = Input::Kind::Failure;
        listed->label = label_;
        listed->reason = error.message();
        pending_ = std::move(listed);
    }
    return true;
}

void Walk::ascend() { frames_.pop_back(); }

bool Walk::next(Input &input) {
    for (;;) {
        if (pending_) {
            input = std::move(*pending_);
            pending_.reset();
            return true;
        }
        if (frames_.empty()) return false;
        Frame &frame = *frames_.back();
        label_.resize(frame.labelLength);
        if (frame.next == frame.entries.size()) {
            ascend();
            continue;
        }
        const Entry &entry = frame.entries[frame.next++];
        const std::string name = entry.type == Type::Folder ? entry.key.substr(0, entry.key.size() - 1) : entry.key;
        std::string label = label_;
        if (label.empty() || (label.back() != '/' && label.back() != kSeparator)) label += kSeparator;
        label += name;
        if (entry.type == Type::Folder) {
            label_ = label;
            current_ = entry.path;
            Input failure;
            if (!descend(name, failure)) {
                input = std::move(failure);
                return true;
            }
            continue;
        }
        input = Input{};
        input.label = label;
        if (entry.type == Type::Failed) {
            input.kind = Input::Kind::Failure;
            input.reason = entry.reason;
            return true;
        }
        input.kind = Input::Kind::File;
        input.path = entry.path;
        input.archive = !hasMidiSuffix(utf8(entry.path.filename()));
        if (keys_) input.key = canonicalName(utf8(entry.path));
        return true;
    }
}

}  // namespace scan
