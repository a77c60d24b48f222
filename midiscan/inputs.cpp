#include "inputs.h"
#include "field_escape.h"
#include "input_runner.h"

#include <utility>

namespace scan {

std::string reportLine(std::string_view name, std::string_view message) {
    std::string line = "midiscan: ";
    appendTsvField(line, name);
    line += ": ";
    line += message;
    line += '\n';
    return line;
}

bool Inputs::next(Input &input, bool &recorded, bool &titled) {
    if (!ahead_ && !fetch()) return false;
    input = std::move(ahead_->input);
    recorded = ahead_->recorded;
    ahead_.reset();
    const ScanSettings::Format format = line_.settings.format;
    if (format == ScanSettings::Format::Lyrics || format == ScanSettings::Format::Lrc) {
        // As head(1) does, each file is named when there is more than one:
        // an archive, or a second input.
        if (first_) {
            first_ = false;
#if !defined(_WIN32)
            // The look ahead may walk out of this input's folder, whose
            // descriptor then closes: the input is opened by its whole path.
            if (input.kind == Input::Kind::File && input.dirFd != kCurrentFolder) {
                input.path = std::filesystem::path(input.label);
                input.dirFd = kCurrentFolder;
            }
#endif
            titled_ = input.archive || fetch();
        }
        titled = titled_;
    }
    return true;
}

bool Inputs::fetch() {
    Ahead next;
    while (sequence_.next(next.input, next.recorded)) {
        // An archive's members are shared out one by one, as it is read.
        const std::string &key = next.input.key.empty() ? next.input.label : next.input.key;
        if (next.input.archive || line_.shardCount == 0 ||
            inShare(next.input.kind == Input::Kind::Failure ? canonicalName(key) : key, line_.shardIndex,
                    line_.shardCount)) {
            ahead_ = std::move(next);
            return true;
        }
    }
    return false;
}

}  // namespace scan
