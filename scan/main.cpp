// midiscan: every text event of many MIDI files, with its file, track, time
// and type, decoded to UTF-8, in one process.
#include "options.h"
#include "scanner.h"
#include "walk.h"

#include <cstdio>
#include <cstring>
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

void report(std::string_view name, std::string_view message) {
    std::fprintf(stderr, "midiscan: %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(message.size()), message.data());
}


}  // namespace

int main(int argc, char **argv) {
    const scan::Parsed parsed = scan::parseCommandLine(argc, argv);
    if (parsed.exitNow) return *parsed.exitNow;
    const scan::CommandLine &line = parsed.line;

    int status = 0;
    std::vector<scan::Input> inputs;
    // A directory that cannot be listed is reported as it is met; with
    // --summary it gets a record as well, once the output has begun.
    std::vector<std::pair<std::string, std::string>> unlisted;
    const auto reportUnlisted = [&](std::string_view name, std::string_view message) {
        report(name, message);
        if (line.settings.summary) unlisted.emplace_back(name, message);
    };
    if (line.operands.empty()) inputs.push_back({true, {}, "-"});
    for (const std::string &operand : line.operands)
        if (!scan::addInputs(operand, inputs, reportUnlisted)) status = kTrouble;

#if defined(_WIN32)
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    scan::Output out(fileno(stdout));
    scan::Scanner scanner(line.settings, out, report);
    scanner.begin();
    for (const auto &[name, message] : unlisted) scanner.unopened(name, message);
    // As head(1) does, --lyrics names each file when there is more than one.
    const bool titled =
        line.settings.format == scan::ScanSettings::Format::Lyrics && inputs.size() > 1;
    // Standard input has an input of its own, so that what one use of it
    // leaves is there for the next.
    scan::InputFile file;
    scan::InputFile standardInput;
    for (const scan::Input &input : inputs) {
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
