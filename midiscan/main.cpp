// midiscan: every text event of many MIDI files, with its file, track, time
// and type, decoded to UTF-8, in one process or with worker processes.
#include "input/archive_names.h"
#include "input/input_sequence.h"
#include "input_runner.h"
#include "inputs.h"
#include "options.h"
#include "progress.h"
#include "records/formatted_sink.h"
#include "scanner.h"
#include "song_files.h"
#include "workers.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <functional>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void report(std::string_view name, std::string_view message) {
    if (scan::Progress *progress = scan::Progress::current()) progress->clear();
    std::fputs(scan::reportLine(name, message).c_str(), stderr);
}

// The bytes of the inputs when they are known ahead: files and archives
// named as operands, no folder, list or standard input; else 0.
std::uint64_t knownTotal(const scan::CommandLine &line, const std::vector<std::string> &operands) {
    if (!line.lists.empty()) return 0;
    std::uint64_t total = 0;
    for (const std::string &operand : operands) {
        std::error_code error;
        const std::filesystem::path path(operand);
        if (operand == "-" || !std::filesystem::is_regular_file(path, error)) return 0;
        total += std::filesystem::file_size(path, error);
        if (error) return 0;
    }
    return total;
}

// -j's default: every CPU when the operands name more than one input (a
// folder, a list or several operands), else one process: a single file or
// archive is read by one process whatever the count.
unsigned defaultJobs(const scan::CommandLine &line, const std::vector<std::string> &operands) {
    std::error_code error;
    const bool several = operands.size() > 1 || !line.lists.empty() ||
                         (operands.size() == 1 && operands[0] != "-" &&
                          std::filesystem::is_directory(operands[0], error));
    return several ? scan::availableCpus() : 1;
}

// The scan in this process alone.
int runAlone(const scan::CommandLine &line, scan::InputSequence &sequence, std::function<void()> &beforeListRead,
             scan::Progress &progress) {
    scan::Output out(fileno(stdout));
    // The records of the names so far go out before a list is read on: a
    // slow producer's first file is seen at once.
    beforeListRead = [&out] { out.flush(); };
    scan::FormattedSink sink(out, line.settings.format == scan::ScanSettings::Format::Json, line.settings.hex,
                             line.settings.header);
    scan::SongFileSink songs(std::filesystem::path(line.outputDir), line.force);
    const bool toFiles = !line.outputDir.empty();
    scan::Scanner scanner(line.settings, toFiles ? static_cast<scan::Sink &>(songs) : sink, report);
    scanner.begin();
    scan::InputRunner runner(scanner, out, report, line.shardIndex, line.shardCount);
    if (toFiles)
        runner.writeSongs(songs, line.settings.format == scan::ScanSettings::Format::Lrc ? ".lrc" : ".txt");
    runner.afterFile = [&] { progress.update(runner.files(), runner.bytes(), runner.done()); };
    scan::Inputs inputs(sequence, line);
    scan::Input input;
    bool recorded = true;
    bool titled = false;
    while (inputs.next(input, recorded, titled))
        if (!runner.run(input, recorded, titled && !toFiles)) break;
    beforeListRead = nullptr;
    progress.clear();
    if (!out.flush()) {
        std::fprintf(stderr, "midiscan: write error: %s\n", std::strerror(out.error()));
        return scan::kTrouble;
    }
    const int status = runner.status();
    return status == scan::kMalformed && line.malformedOk ? 0 : status;
}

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
    std::function<void()> beforeListRead;
    scan::InputSequence::Options options;
    options.nulSeparated = line.nulSeparated;
    options.archives = scan::archivesRead();
    options.keys = line.shardCount != 0;
    options.standardInputLabel = line.label;
    options.beforeListRead = [&beforeListRead] {
        if (beforeListRead) beforeListRead();
    };
    scan::InputSequence sequence(operands, line.lists, options);
    if (std::string list, reason; !sequence.openLists(list, reason)) {
        report(list, reason);
        return scan::kTrouble;
    }
    const bool shown = line.progress == scan::CommandLine::Progress::On ||
                       (line.progress == scan::CommandLine::Progress::Auto && scan::errorIsTerminal());
    scan::Progress progress(shown, shown ? knownTotal(line, operands) : 0);
    const unsigned jobs = line.jobs != 0 ? line.jobs : defaultJobs(line, operands);
    // --output-dir writes its files from this process alone.
    if (jobs > 1 && scan::workersAvailable() && line.outputDir.empty())
        return scan::runWithWorkers(line, sequence, jobs, beforeListRead, progress);
    return runAlone(line, sequence, beforeListRead, progress);
}
