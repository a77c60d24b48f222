#include "archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <clocale>
#include <stdexcept>

namespace {

archive *openWriter(const std::string &path, const ArchiveKind &kind, const std::string &options,
                    const std::string &passphrase) {
    // The names are UTF-8 (the corpus's are): libarchive converts them from
    // the locale's set.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    archive *a = archive_write_new();
    if (archive_write_set_format_by_name(a, kind.format) != ARCHIVE_OK ||
        (*kind.filter != '\0' && archive_write_add_filter_by_name(a, kind.filter) != ARCHIVE_OK) ||
        (std::string(kind.filter) == "bzip2" && archive_write_set_options(a, "bzip2:compression-level=1") != ARCHIVE_OK) ||
        (!options.empty() && archive_write_set_options(a, options.c_str()) != ARCHIVE_OK) ||
        (!passphrase.empty() && archive_write_set_passphrase(a, passphrase.c_str()) != ARCHIVE_OK) ||
        archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK)
        throw std::runtime_error(std::string("cannot write ") + path + ": " + archive_error_string(a));
    return a;
}

void startMember(archive *a, const std::string &name, std::uint64_t size) {
    archive_entry *entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(size));
    archive_entry_set_mtime(entry, 1767225600, 0);
    if (archive_write_header(a, entry) != ARCHIVE_OK)
        throw std::runtime_error(std::string("member ") + name + ": " + archive_error_string(a));
    archive_entry_free(entry);
}

void close(archive *a) {
    if (archive_write_close(a) != ARCHIVE_OK) throw std::runtime_error(archive_error_string(a));
    archive_write_free(a);
}

}  // namespace

const std::vector<ArchiveKind> &archiveKinds() {
    static const std::vector<ArchiveKind> kinds = {
        {"tar", ".tar", "pax", ""},           {"tar_gz", ".tar.gz", "pax", "gzip"},
        {"tar_bz2", ".tar.bz2", "pax", "bzip2"}, {"tar_xz", ".tar.xz", "pax", "xz"},
        {"tar_zst", ".tar.zst", "pax", "zstd"},  {"zip", ".zip", "zip", ""},
        {"seven_z", ".7z", "7zip", ""},
    };
    return kinds;
}

void writeArchive(const std::string &path, const ArchiveKind &kind, const std::vector<Member> &members,
                  const std::string &options, const std::string &passphrase) {
    archive *a = openWriter(path, kind, options, passphrase);
    for (const Member &member : members) {
        startMember(a, member.name, member.bytes.size());
        if (!member.bytes.empty() &&
            archive_write_data(a, member.bytes.data(), member.bytes.size()) != static_cast<la_ssize_t>(member.bytes.size()))
            throw std::runtime_error(std::string("data of ") + member.name + ": " + archive_error_string(a));
    }
    close(a);
}

void writeLargeMember(const std::string &path, const ArchiveKind &kind, const std::string &name,
                      std::uint64_t size, const std::function<void(std::string &, std::uint64_t)> &fill) {
    archive *a = openWriter(path, kind, kind.filter == std::string("zstd") ? "zstd:compression-level=1" : "", "");
    startMember(a, name, size);
    std::string buffer;
    for (std::uint64_t at = 0; at < size; at += buffer.size()) {
        buffer.assign(static_cast<std::size_t>(std::min<std::uint64_t>(1 << 20, size - at)), '\0');
        fill(buffer, at);
        if (archive_write_data(a, buffer.data(), buffer.size()) != static_cast<la_ssize_t>(buffer.size()))
            throw std::runtime_error(archive_error_string(a));
    }
    close(a);
}
