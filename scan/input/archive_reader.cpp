#include "input/archive_reader.h"
#include "input/archive_names.h"
#include "input/walk.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <clocale>
#include <locale.h>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace scan {

bool archivesRead() { return true; }

namespace {

// How often a header read that asks to be tried again is tried: a damaged
// tar header is passed over a block at a time to the next good one.
constexpr long kRetries = 1L << 24;

std::string errorOf(archive *a) {
    const char *text = archive_error_string(a);
    if (text != nullptr) return text;
    const int error = archive_errno(a);
    return error != 0 ? std::strerror(error) : "damaged archive";
}

// The path as a folder would show it: no leading "./" or "/".
std::string memberPath(std::string_view path) {
    for (;;) {
        if (!path.empty() && path.front() == '/') {
            path.remove_prefix(1);
        } else if (path.size() >= 2 && path.substr(0, 2) == "./") {
            path.remove_prefix(2);
        } else {
            return std::string(path);
        }
    }
}

std::string_view baseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The calling thread in a UTF-8 locale for as long as it lives.
class Utf8Names {
public:
    Utf8Names() {
        if (locale_ != nullptr) previous_ = uselocale(locale_);
    }
    ~Utf8Names() {
        if (locale_ != nullptr) uselocale(previous_);
    }
    Utf8Names(const Utf8Names &) = delete;
    Utf8Names &operator=(const Utf8Names &) = delete;

private:
    static inline locale_t locale_ = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    locale_t previous_ = nullptr;
};

}  // namespace

struct ArchiveReader::State final : ByteSource {
    archive *a = nullptr;
    int fd = -1;
    bool ended = false;  // a fatal fault or the end: no more headers
    bool held = false;   // a header read after damage waits for next()
    int heldResult = ARCHIVE_OK;
    archive_entry *heldEntry = nullptr;
    std::string failed;

    ~State() override {
        if (a != nullptr) archive_read_free(a);
        if (fd >= 0) ::close(fd);
    }

    long read(unsigned char *into, std::size_t count) override {
        for (;;) {
            const la_ssize_t got = archive_read_data(a, into, count);
            if (got >= 0) return static_cast<long>(got);
            if (got == ARCHIVE_RETRY) continue;
            failed = errorOf(a);
            // The member's fault is its message; the archive's end, if it
            // is one, needs no other.
            if (got == ARCHIVE_FATAL) ended = true;
            return -1;
        }
    }
    std::string failure() const override { return failed; }
};

ArchiveReader::ArchiveReader() : state_(std::make_unique<State>()) {}
ArchiveReader::~ArchiveReader() = default;

bool ArchiveReader::open(int fd) {
    state_ = std::make_unique<State>();
    state_->fd = fd;
    state_->a = archive_read_new();
    archive_read_support_filter_all(state_->a);
    archive_read_support_format_all(state_->a);
    if (archive_read_open_fd(state_->a, fd, 1 << 16) != ARCHIVE_OK) {
        message_ = errorOf(state_->a);
        state_->ended = true;
        return false;
    }
    return true;
}

ArchiveReader::Next ArchiveReader::next() {
    State &s = *state_;
    // Names are read in UTF-8 whatever the process's locale: libarchive
    // converts them to the locale's set, and in "C" it would lose every name
    // beyond ASCII.
    const Utf8Names utf8;
    while (!s.ended) {
        archive_entry *entry = nullptr;
        int result = ARCHIVE_OK;
        if (s.held) {
            // The header read after a damaged one.
            s.held = false;
            result = s.heldResult;
            entry = s.heldEntry;
        } else {
            result = archive_read_next_header(s.a, &entry);
            if (result == ARCHIVE_RETRY) {
                // One message for the damage, however many blocks it spans.
                message_ = errorOf(s.a);
                for (long tries = 0; result == ARCHIVE_RETRY && tries < kRetries; ++tries)
                    result = archive_read_next_header(s.a, &entry);
                if (result == ARCHIVE_RETRY || result == ARCHIVE_FATAL) {
                    s.ended = true;
                } else {
                    s.held = true;
                    s.heldResult = result;
                    s.heldEntry = entry;
                }
                return Next::Fault;
            }
        }
        if (result == ARCHIVE_EOF) break;
        if (result == ARCHIVE_FATAL) {
            s.ended = true;
            message_ = errorOf(s.a);
            return Next::Fault;
        }
        if (result == ARCHIVE_FAILED) {
            // This member cannot be read; the next may be.
            message_ = errorOf(s.a);
            return Next::Fault;
        }
        if (archive_entry_filetype(entry) != AE_IFREG) continue;
        // UTF-8 where the archive says what its names are (pax, zip's flag),
        // else the bytes as they stand.
        const char *path = archive_entry_pathname_utf8(entry);
        if (path == nullptr) path = archive_entry_pathname(entry);
        if (path == nullptr) {
            message_ = "a member whose name cannot be read";
            return Next::Fault;
        }
        const std::string name = memberPath(path);
        if (!hasMidiSuffix(baseName(name))) continue;
        name_ = name;
        s.failed.clear();
        return Next::Member;
    }
    s.ended = true;
    return Next::End;
}

ByteSource &ArchiveReader::data() { return *state_; }

bool ArchiveReader::finish() {
    State &s = *state_;
    if (!s.failed.empty()) return true;  // reported with the member
    unsigned char rest[1 << 14];
    long got = 0;
    while ((got = s.read(rest, sizeof rest)) > 0) {
    }
    if (got == 0) return true;
    message_ = s.failed;
    return false;
}

}  // namespace scan

namespace scan {

std::uint64_t ArchiveReader::consumed() const {
    if (state_->a == nullptr) return 0;
    const la_int64_t bytes = archive_filter_bytes(state_->a, -1);
    return bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
}

}  // namespace scan
