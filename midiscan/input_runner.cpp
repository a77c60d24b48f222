#include "input_runner.h"
#include "input/archive_reader.h"

#include <algorithm>
#include <cstring>

namespace scan {

bool inShare(std::string_view key, unsigned index, unsigned count) {
    if (count == 0) return true;
    // FNV-1a, 64 bits: the same name gives the same share on every machine.
    std::uint64_t hash = 14695981039346656037u;
    for (char c : key) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    return hash % count == index;
}

InputRunner::InputRunner(Scanner &scanner, Output &out, Report report, unsigned shardIndex, unsigned shardCount)
    : scanner_(scanner), out_(out), report_(std::move(report)), shardIndex_(shardIndex), shardCount_(shardCount) {}

bool InputRunner::fail(const std::string &label, const std::string &reason, bool recorded, int status,
                       FileSummary::Status summary) {
    if (recorded) scanner_.unopened(label, reason, summary);
    // The records before the message go out before it.
    if (!out_.flush()) return false;
    report_(label, reason);
    status_ = std::max(status_, status);
    return true;
}

bool InputRunner::nameSong(const Input &input, const std::string &member, const std::string &label) {
    if (songs_ == nullptr) return true;
    std::string why;
    songs_->next(songFileName(input, member, suffix_, why));
    if (why.empty()) return true;
    report_(label, why);
    status_ = std::max(status_, kTrouble);
    return false;
}

void InputRunner::writeSong() {
    if (songs_ == nullptr) return;
    if (const std::string why = songs_->finish(); !why.empty()) {
        report_(songs_->written().u8string(), why);
        status_ = std::max(status_, kTrouble);
    }
}

bool InputRunner::outcome(Outcome outcome, bool member) {
    ++files_;
    if (afterFile) afterFile();
    switch (outcome) {
    case Outcome::OutputFailed: return false;
    // A member that cannot be read is a fault of the archive: the status of
    // a malformed file.
    case Outcome::Unreadable: status_ = std::max(status_, member ? kMalformed : kTrouble); break;
    case Outcome::Malformed: status_ = std::max(status_, kMalformed); break;
    case Outcome::Read: break;
    }
    return true;
}

bool InputRunner::run(const Input &input, bool recorded, bool titled, int opened) {
    if (input.kind == Input::Kind::Failure) return fail(input.label, input.reason, recorded, kTrouble);
    InputFile *in = &file_;
    if (input.kind == Input::Kind::StandardInput) {
        standardInput_.openStandardInput();
        in = &standardInput_;
    } else if (opened >= 0) {
        file_.adopt(opened);
    } else if (const int error = file_.openAt(input.dirFd, input.path); error != 0) {
        return fail(input.label, std::strerror(error), true, kTrouble);
    }
    if (input.archive && input.kind == Input::Kind::File) return scanArchive(input, file_.release(), titled);
    if (!nameSong(input, {}, input.label)) {
        in->close();
        return true;
    }
    const Outcome result = scanner_.scan(*in, input.label, titled);
    bytes_ += in->bytesRead();
    done_ += in->bytesRead();
    in->close();
    writeSong();
    return outcome(result, false);
}

bool InputRunner::scanArchive(const Input &input, int fd, bool titled) {
    ArchiveReader archive;
    if (!archive.open(fd))
        return fail(input.label, archive.message(), true, kMalformed, FileSummary::Status::Malformed);
    InputFile member;
    std::uint64_t consumed = 0;
    const auto advance = [&] {
        const std::uint64_t now = archive.consumed();
        done_ += now - std::min(now, consumed);
        consumed = std::max(consumed, now);
    };
    for (;;) {
        switch (archive.next()) {
        case ArchiveReader::Next::End: advance(); return true;
        case ArchiveReader::Next::Fault:
            if (!fail(input.label, archive.message(), true, kMalformed, FileSummary::Status::Malformed)) return false;
            continue;
        case ArchiveReader::Next::Member: break;
        }
        // Named as if the archive were a folder.
        std::string label = input.label;
        if (label.empty() || label.back() != '/') label += '/';
        label += archive.name();
        if (!inShare((input.key.empty() ? input.label : input.key) + '/' + archive.name(), shardIndex_, shardCount_))
            continue;
        if (!nameSong(input, archive.name(), label)) continue;
        member.openSource(archive.data());
        const Outcome result = scanner_.scan(member, label, titled);
        bytes_ += member.bytesRead();
        advance();
        member.close();
        writeSong();
        if (!outcome(result, true)) return false;
        if (!archive.finish() &&
            !fail(label, archive.message(), true, kMalformed, FileSummary::Status::Malformed))
            return false;
    }
}

}  // namespace scan
