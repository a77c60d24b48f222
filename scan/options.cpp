#include "options.h"
#include "record_format.h"
#include "text_decoder.h"

#include <getopt.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace scan {

namespace {

constexpr const char kUsage[] =
    "Usage: midiscan [OPTION]... [FILE|DIR]...\n"
    "List every text event of MIDI files with its file, track, tick, time and type.\n"
    "A directory is searched for .mid .midi .kar .rmi .smf files; with no FILE, or\n"
    "when FILE is -, read standard input.\n"
    "\n"
    "  -t, --type=LIST      only these types: names or numbers 1-15, comma-separated\n"
    "                       (text copyright track_name instrument lyric marker\n"
    "                       cue_point program_name device_name meta_0a..meta_0f)\n"
    "  -e, --encoding=NAME  character set of the texts (default auto: UTF-8 if\n"
    "                       valid, else detected per file); e.g. latin1, cp1251\n"
    "      --json           JSON Lines instead of tab-separated lines\n"
    "      --hex            add each text's bytes in hex\n"
    "      --header         first a line with the column names (TSV)\n"
    "      --lyrics         each file's sung words as plain lines\n"
    "      --summary        one record per file instead: is it readable, its header,\n"
    "                       length, texts, their set, and why it failed\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "TSV columns: file track tick seconds type text [hex]; with --summary,\n"
    "file status format tracks division seconds texts encoding message.\n"
    "Exit status: 0 if all went well, 1 if a file is malformed, 2 if an input\n"
    "could not be read, an option is wrong or output failed.\n";

enum LongOnly { kJson = 256, kHex, kHeader, kLyrics, kHelp, kVersion, kSummary };

constexpr option kOptions[] = {
    {"type", required_argument, nullptr, 't'},   {"encoding", required_argument, nullptr, 'e'},
    {"json", no_argument, nullptr, kJson},       {"hex", no_argument, nullptr, kHex},
    {"header", no_argument, nullptr, kHeader},   {"lyrics", no_argument, nullptr, kLyrics},
    {"help", no_argument, nullptr, kHelp},       {"version", no_argument, nullptr, kVersion},
    {"summary", no_argument, nullptr, kSummary},
    {nullptr, 0, nullptr, 0},
};

// The result is a fresh Parsed: settings read before the mistake are dropped, and the caller gets
// only the exit status.
Parsed usageError(const std::string &message) {
    if (!message.empty()) std::fprintf(stderr, "midiscan: %s\n", message.c_str());
    std::fputs("Try 'midiscan --help' for more information.\n", stderr);
    Parsed parsed;
    parsed.exitNow = 2;
    return parsed;
}

}  // namespace

// Names are tried before numbers. Hex needs its prefix: "0x0a" gives 10, while "0a" fails the
// decimal digit check and gives 0, as does a bare "0x".
int parseType(const std::string &item) {
    for (int type = 1; type <= 15; ++type)
        if (item == typeName(type)) return type;
    if (item.empty()) return 0;
    const bool isHex = item.size() > 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X');
    const std::string digits = isHex ? item.substr(2) : item;
    // At most four digits, so strtol cannot overflow; the price is that a longer zero-padded
    // number such as "00007" is refused.
    if (digits.empty() || digits.size() > 4) return 0;
    for (char c : digits)
        if (!(isHex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
            return 0;
    // The base is given outright, so a leading zero does not mean octal: "010" is type 10. The
    // range check turns "0" and "16" into 0, no type.
    const long value = std::strtol(digits.c_str(), nullptr, isHex ? 16 : 10);
    return value >= 1 && value <= 15 ? static_cast<int>(value) : 0;
}

Parsed parseCommandLine(int argc, char **argv) {
    Parsed parsed;
    ScanSettings &settings = parsed.line.settings;
    bool typesGiven = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        const int option = getopt_long(argc, argv, ":t:e:", kOptions, nullptr);
        if (option == -1) break;
        switch (option) {
        case 't': {
            if (!typesGiven) settings.types.fill(false);
            typesGiven = true;
            std::stringstream list(optarg);
            std::string item;
            bool any = false;
            while (std::getline(list, item, ',')) {
                const int type = parseType(item);
                if (type == 0) return usageError("unknown type '" + item + "'");
                settings.types[static_cast<std::size_t>(type)] = true;
                any = true;
            }
            if (!any) return usageError("no type given to --type");
            break;
        }
        case 'e': settings.encoding = optarg; break;
        case kJson: settings.format = ScanSettings::Format::Json; break;
        case kHex: settings.hex = true; break;
        case kHeader: settings.header = true; break;
        case kLyrics: settings.format = ScanSettings::Format::Lyrics; break;
        case kSummary: settings.summary = true; break;
        case kHelp:
            std::fputs(kUsage, stdout);
            parsed.exitNow = std::fflush(stdout) == 0 ? 0 : 2;
            return parsed;
        case kVersion:
            std::puts("midiscan " MIDISCAN_VERSION);
            parsed.exitNow = std::fflush(stdout) == 0 ? 0 : 2;
            return parsed;
        case ':':
            return usageError(std::string("option '") + argv[optind - 1] + "' needs an argument");
        default: {
            const std::string shown =
                optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
            return usageError("unknown option '" + shown + "'");
        }
        }
    }
    if (!typesGiven) settings.types.fill(true);
    if (settings.summary && (settings.format == ScanSettings::Format::Lyrics || settings.hex))
        return usageError("--summary takes no --lyrics or --hex");
    if (settings.format == ScanSettings::Format::Lyrics && (settings.hex || settings.header || typesGiven))
        return usageError("--lyrics takes no --hex, --header or --type");
    if (settings.format == ScanSettings::Format::Json && settings.header)
        return usageError("--header is for the tab-separated output, not --json");
    if (settings.encoding != "auto") {
        TextDecoder decoder;
        if (!decoder.open(settings.encoding))
            return usageError("unknown encoding '" + settings.encoding + "'");
    }
    for (int i = optind; i < argc; ++i) parsed.line.operands.emplace_back(argv[i]);
    return parsed;
}

}  // namespace scan
