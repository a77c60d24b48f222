// midiscan: every text event of many MIDI files, with its file, track, time
// and type, decoded to UTF-8, in one process.
#include "field_escape.h"
#include "input/name_list.h"
#include "options.h"
#include "records/formatted_sink.h"
#include "scanner.h"
#include "song_files.h"
#include "input/walk.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

constexpr int kMalformed = 1;
constexpr int kTrouble = 2;  // unreadable input, bad option or failed output

// The name escaped as in the FILE column: one message is one line, and
// nothing in it reaches a terminal as a control sequence.
void report(std::string_view name, std::string_view message) {
    const std::string shown = scan::tsvField(name);
    std::fprintf(stderr, "midiscan: %s: %.*s\n", shown.c_str(), static_cast<int>(message.size()),
                 message.data());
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
    int status = 0;
    std::vector<scan::Input> inputs;
    // What cannot be read while the inputs are gathered (a directory that
    // cannot be listed, say) is reported as it is met; with --summary it
    // gets a record as well, once the output has begun.
    std::vector<std::pair<std::string, std::string>> unread;
    const auto reportUnread = [&](std::string_view name, std::string_view message) {
        report(name, message);
        if (line.settings.summary) unread.emplace_back(name, message);
    };
    // The operand each input came from: --output-dir names its file below it.
    std::vector<std::string> operandOf;
    if (line.operands.empty() && line.lists.empty()) inputs.push_back({true, {}, "-"});
    for (const std::string &operand : line.operands) {
        if (!scan::addInputs(operand, inputs, reportUnread)) status = kTrouble;
        operandOf.resize(inputs.size(), operand);
    }
    // Each list is read whole before any input: one that cannot be read
    // ends the run before a partial scan.
    for (const std::string &list : line.lists) {
        std::vector<std::string> names;
        if (const int error = scan::readNameList(list, line.nulSeparated, names); error != 0) {
            report(list, std::strerror(error));
            return kTrouble;
        }
        for (const std::string &name : names) {
            if (name == "-" && list == "-") {
                reportUnread(name, "standard input is the list of names");
                status = kTrouble;
                continue;
            }
            if (!scan::addInputs(name, inputs, reportUnread)) status = kTrouble;
            operandOf.resize(inputs.size(), name);
        }
    }
    scan::Output out(fileno(stdout));
    scan::FormattedSink sink(out, line.settings.format == scan::ScanSettings::Format::Json, line.settings.hex,
                             line.settings.header);
    scan::SongFileSink songs(std::filesystem::path(line.outputDir), line.force);
    const bool toFiles = !line.outputDir.empty();
    const char *suffix = line.settings.format == scan::ScanSettings::Format::Lrc ? ".lrc" : ".txt";
    scan::Scanner scanner(line.settings, toFiles ? static_cast<scan::Sink &>(songs) : sink, report);
    scanner.begin();
    for (const auto &[name, message] : unread) scanner.unopened(name, message);
    // As head(1) does, --lyrics and --lrc name each file when there is more
    // than one.
    const bool titled = (line.settings.format == scan::ScanSettings::Format::Lyrics ||
                         line.settings.format == scan::ScanSettings::Format::Lrc) &&
                        inputs.size() > 1 && !toFiles;
    // Standard input has an input of its own, so that what one use of it
    // leaves is there for the next.
    scan::InputFile file;
    scan::InputFile standardInput;
    operandOf.resize(inputs.size(), "-");
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const scan::Input &input = inputs[i];
        if (toFiles) {
            std::string why;
            std::error_code error;
            const bool folder = std::filesystem::is_directory(std::filesystem::path(operandOf[i]), error);
            songs.next(scan::songFileName(input, operandOf[i], folder, suffix, why));
            if (!why.empty()) {
                report(input.label, why);
                status = kTrouble;
                continue;
            }
        }
        scan::InputFile *in = &file;
        int error = 0;
        if (input.standardInput) {
            standardInput.openStandardInput();
            in = &standardInput;
        } else {
            error = file.open(input.path);
        }
        if (error != 0) {
            scanner.unopened(input.label, std::strerror(error));
            // The records before the message go out before it.
            if (!out.flush()) break;
            report(input.label, std::strerror(error));
            status = kTrouble;
            continue;
        }
        const scan::Outcome outcome = scanner.scan(*in, input.label, titled);
        in->close();
        if (toFiles) {
            if (const std::string why = songs.finish(); !why.empty()) {
                report(songs.written().u8string(), why);
                status = kTrouble;
            }
        }
        if (outcome == scan::Outcome::OutputFailed) break;
        if (outcome == scan::Outcome::Unreadable) status = kTrouble;
        if (outcome == scan::Outcome::Malformed && status == 0) status = kMalformed;
    }
    if (!out.flush()) {
        std::fprintf(stderr, "midiscan: write error: %s\n", std::strerror(out.error()));
        return kTrouble;
    }
    return status;
}
