// midiscan: every text event of many MIDI files, with its file, track, time
// and type, decoded to UTF-8, in one process.
#include "field_escape.h"
#include "input/archive_names.h"
#include "input/input_sequence.h"
#include "input_runner.h"
#include "options.h"
#include "records/formatted_sink.h"
#include "scanner.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

// The name escaped as in the FILE column: one message is one line, and
// nothing in it reaches a terminal as a control sequence.
void report(std::string_view name, std::string_view message) {
    const std::string shown = scan::tsvField(name);
    std::fprintf(stderr, "midiscan: %s: %.*s\n", shown.c_str(), static_cast<int>(message.size()),
                 message.data());
}

bool writesLyrics(const scan::ScanSettings &settings) {
    return settings.format == scan::ScanSettings::Format::Lyrics ||
           settings.format == scan::ScanSettings::Format::Lrc;
}

// The inputs of the run one at a time, with one looked at ahead where
// --lyrics and --lrc need to know whether there is more than one.
class Inputs {
public:
    Inputs(scan::InputSequence &sequence, const scan::CommandLine &line)
        : sequence_(sequence), line_(line) {}

    // The next input of this run's share; `titled`: --lyrics and --lrc
    // name it.
    bool next(scan::Input &input, bool &recorded, bool &titled) {
        if (!ahead_ && !fetch()) return false;
        input = std::move(ahead_->input);
        recorded = ahead_->recorded;
        ahead_.reset();
        if (writesLyrics(line_.settings)) {
            // As head(1) does, each file is named when there is more than one.
            if (!first_) {
                titled = titled_;
            } else {
                first_ = false;
                titled_ = input.archive || fetch();
                titled = titled_;
            }
        }
        return true;
    }

private:
    struct Ahead {
        scan::Input input;
        bool recorded = true;
    };
    bool fetch() {
        Ahead next;
        while (sequence_.next(next.input, next.recorded)) {
            // An archive's members are shared out one by one.
            if (next.input.archive || line_.shardCount == 0 ||
                scan::inShare(next.input.key.empty() ? scan::canonicalName(next.input.label) : next.input.key,
                              line_.shardIndex, line_.shardCount)) {
                ahead_ = std::move(next);
                return true;
            }
        }
        return false;
    }

    scan::InputSequence &sequence_;
    const scan::CommandLine &line_;
    std::optional<Ahead> ahead_;
    bool first_ = true;
    bool titled_ = false;
};

}  // namespace

int main(int argc, char **argv) {
    const scan::Parsed parsed = scan::parseCommandLine(argc, argv);
    if (parsed.exitNow) return *parsed.exitNow;
    const scan::CommandLine &line = parsed.line;

#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::vector<std::string> operands = line.operands;
    if (operands.empty() && line.lists.empty()) operands.emplace_back("-");
    scan::InputSequence::Options options;
    options.nulSeparated = line.nulSeparated;
    options.archives = scan::archivesRead();
    options.keys = line.shardCount != 0;
    options.standardInputLabel = line.label;
    scan::Output out(fileno(stdout));
    // The records of the names so far go out before a list is read on: a
    // slow producer's first file is seen at once.
    options.beforeListRead = [&out] { out.flush(); };
    scan::InputSequence sequence(operands, line.lists, options);
    if (std::string list, reason; !sequence.openLists(list, reason)) {
        report(list, reason);
        return scan::kTrouble;
    }

    scan::FormattedSink sink(out, line.settings.format == scan::ScanSettings::Format::Json, line.settings.hex,
                             line.settings.header);
    scan::Scanner scanner(line.settings, sink, report);
    scanner.begin();
    scan::InputRunner runner(scanner, out, report, line.shardIndex, line.shardCount);
    Inputs inputs(sequence, line);
    scan::Input input;
    bool recorded = true;
    bool titled = false;
    while (inputs.next(input, recorded, titled))
        if (!runner.run(input, recorded, titled)) break;
    if (!out.flush()) {
        std::fprintf(stderr, "midiscan: write error: %s\n", std::strerror(out.error()));
        return scan::kTrouble;
    }
    const int status = runner.status();
    return status == scan::kMalformed && line.malformedOk ? 0 : status;
}
