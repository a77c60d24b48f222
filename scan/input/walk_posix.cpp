// The walk on POSIX systems: each folder opened relative to the one above
// it (openat), so that no path grows past the system's limit, and left for
// its parent through "..", checked to be the folder it came from.
#include "input/archive_names.h"
#include "input/walk.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scan {

namespace {

enum class Type : unsigned char { Folder, File, Link, Failed };

struct Entry {
    // The name, with a '/' after a folder's: sorting these sorts the paths
    // below in byte order ("a.mid" before "a/...", as '.' < '/').
    std::string key;
    Type type;
    int error = 0;  // Failed: the errno of its stat

    std::string name() const { return type == Type::Folder ? key.substr(0, key.size() - 1) : key; }
};

std::string joined(const std::string &folder, const std::string &name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

}  // namespace

struct Walk::Frame {
    std::vector<Entry> entries;
    std::size_t next = 0;
    std::size_t labelLength = 0;  // label_ of this folder
    std::size_t canonicalLength = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

std::string canonicalName(const std::string &path) {
    char *resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string name(resolved);
    std::free(resolved);
    return name;
}

Walk::Walk(bool archives, bool keys) : archives_(archives), keys_(keys) {}

Walk::~Walk() {
    if (fd_ >= 0) ::close(fd_);
}

void Walk::start(const std::string &operand) {
    frames_.clear();
    pending_.reset();
    if (fd_ >= 0) ::close(fd_);
    label_ = operand;
    if (keys_) canonical_ = canonicalName(operand);
    fd_ = -1;
    Input failure;
    if (!descend("", failure)) pending_ = std::make_unique<Input>(std::move(failure));
}

// Opens the folder `name` of the current one ("": the operand itself) and
// lists it as the new frame; label_ and canonical_ are already its own.
bool Walk::descend(const std::string &name, Input &failure) {
    const int fd = name.empty() ? ::open(label_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                : ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    DIR *listing = nullptr;
    if (fd >= 0 && ::fstat(fd, &info) == 0) {
        // Listed through a descriptor of its own, closed with the listing.
        const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0 && (listing = ::fdopendir(copy)) == nullptr) ::close(copy);
    }
    if (listing == nullptr) {
        failure.kind = Input::Kind::Failure;
        failure.label = label_;
        failure.reason = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    auto frame = std::make_unique<Frame>();
    frame->labelLength = label_.size();
    frame->canonicalLength = canonical_.size();
    frame->device = info.st_dev;
    frame->inode = info.st_ino;
    int listError = 0;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (entry == nullptr) {
            listError = errno;
            break;
        }
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..") continue;
        Type type = Type::File;
        int error = 0;
        unsigned char kind = entry->d_type;
        if (kind == DT_UNKNOWN) {
            // The file system does not say: ask.
            struct stat entryInfo {};
            if (::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
            } else if (S_ISDIR(entryInfo.st_mode)) {
                kind = DT_DIR;
            } else if (S_ISLNK(entryInfo.st_mode)) {
                kind = DT_LNK;
            } else if (S_ISREG(entryInfo.st_mode)) {
                kind = DT_REG;
            } else {
                continue;
            }
        }
        if (error != 0) {
            type = Type::Failed;
        } else if (kind == DT_DIR) {
            type = Type::Folder;
        } else if (kind == DT_LNK || kind == DT_REG) {
            if (!hasMidiSuffix(entryName) && !(archives_ && hasArchiveSuffix(entryName))) continue;
            type = kind == DT_LNK ? Type::Link : Type::File;
        } else {
            continue;  // devices, fifos and sockets are read only when named
        }
        Entry kept{std::string(entryName), type, error};
        if (type == Type::Folder) kept.key += '/';
        frame->entries.push_back(std::move(kept));
    }
    ::closedir(listing);
    std::sort(frame->entries.begin(), frame->entries.end(),
              [](const Entry &a, const Entry &b) { return a.key < b.key; });
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    frames_.push_back(std::move(frame));
    if (listError != 0) {
        // What could be listed is walked; the folder is reported first.
        failure.kind = Input::Kind::Failure;
        failure.label = label_;
        failure.reason = std::strerror(listError);
        pending_ = std::make_unique<Input>(std::move(failure));
    }
    return true;
}

void Walk::ascend() {
    frames_.pop_back();
    if (frames_.empty()) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const Frame &parent = *frames_.back();
    int fd = ::openat(fd_, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_dev != parent.device || info.st_ino != parent.inode)) {
        // Moved while it was walked: found again by its path, if it can be.
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        const std::string path = label_.substr(0, parent.labelLength);
        fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    ::close(fd_);
    fd_ = fd;
    if (fd < 0) {
        auto failure = std::make_unique<Input>();
        failure->kind = Input::Kind::Failure;
        failure->label = label_.substr(0, parent.labelLength);
        failure->reason = std::strerror(errno);
        pending_ = std::move(failure);
        frames_.back()->next = frames_.back()->entries.size();
    }
}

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
        canonical_.resize(frame.canonicalLength);
        if (frame.next == frame.entries.size() || fd_ < 0) {
            ascend();
            continue;
        }
        const Entry &entry = frame.entries[frame.next++];
        const std::string name = entry.name();
        const std::string label = joined(label_, name);
        if (entry.type == Type::Folder) {
            label_ = label;
            if (keys_) canonical_ = joined(canonical_, name);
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
            input.reason = std::strerror(entry.error);
            return true;
        }
        if (entry.type == Type::Link) {
            // A link to a file is read; one to a folder is not followed; one
            // that leads nowhere (or round in a loop) is reported.
            struct stat info {};
            if (::fstatat(fd_, name.c_str(), &info, 0) != 0) {
                input.kind = Input::Kind::Failure;
                input.reason = std::strerror(errno);
                return true;
            }
            if (!S_ISREG(info.st_mode)) continue;
        }
        input.kind = Input::Kind::File;
        input.dirFd = fd_;
        input.path = name;
        input.archive = !hasMidiSuffix(name);
        if (keys_) input.key = entry.type == Type::Link ? canonicalName(label) : joined(canonical_, name);
        return true;
    }
}

}  // namespace scan
