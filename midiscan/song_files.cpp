#include "song_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace scan {

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
int createFile(const fs::path &path, bool replace) {
    return _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY | (replace ? _O_TRUNC : _O_EXCL), 0666);
}
long writeSome(int fd, const char *from, std::size_t count) {
    return _write(fd, from, static_cast<unsigned>(count));
}
int closeFile(int fd) { return _close(fd); }
#else
int createFile(const fs::path &path, bool replace) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (replace ? O_TRUNC : O_EXCL), 0666);
}
long writeSome(int fd, const char *from, std::size_t count) {
    return static_cast<long>(::write(fd, from, count));
}
int closeFile(int fd) { return ::close(fd); }
#endif

// The bytes of `text` to a new file at `path`: 0 or the errno.
int writeFile(const fs::path &path, std::string_view text, bool replace) {
    const int fd = createFile(path, replace);
    if (fd < 0) return errno;
    int error = 0;
    for (std::size_t done = 0; done < text.size();) {
        const long count = writeSome(fd, text.data() + done, text.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            error = count < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(count);
    }
    if (closeFile(fd) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

fs::path songFileName(const Input &input, const std::string &member, const char *suffix, std::string &why) {
    if (input.kind == Input::Kind::StandardInput) {
        why = "standard input has no name to write its lyrics under";
        return {};
    }
    // Below a folder operand, its path there; else the name as given.
    const fs::path label(input.label);
    const fs::path given = input.folder.empty() ? label : label.lexically_relative(fs::path(input.folder));
    bool inside = !given.empty() && !given.has_root_name() && !given.has_root_directory();
    fs::path name;
    const auto add = [&](const fs::path &from) {
        for (const fs::path &part : from) {
            if (part == "..") inside = false;
            if (part != "." && !part.empty()) name /= part;
        }
    };
    add(given);
    if (!member.empty()) {
        const fs::path inner(member);
        if (inner.has_root_name() || inner.has_root_directory()) inside = false;
        add(inner);
    }
    if (!inside || name.empty()) {
        why = "the name would leave the output folder";
        return {};
    }
    name.replace_extension(suffix);
    return name;
}

SongFileSink::SongFileSink(fs::path folder, bool force)
    : folder_(std::move(folder)), force_(force), out_(-1, &captured_) {}

std::string SongFileSink::finish() {
    out_.flush();
    written_.clear();
    if (captured_.empty() || name_.empty()) return {};
    written_ = folder_ / name_;
    std::error_code error;
    fs::create_directories(written_.parent_path(), error);
    if (error) return error.message();
    if (const int failure = writeFile(written_, captured_, force_); failure != 0) return std::strerror(failure);
    return {};
}

}  // namespace scan
