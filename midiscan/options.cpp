#include "options.h"
#include "decode/text_decoder.h"
#include "events/text_event.h"
#include "field_escape.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace scan {

namespace {

constexpr const char kUsage[] =
    "Usage: midiscan [OPTION]... [FILE|DIR]...\n"
    "List every text event of MIDI files with its file, track, tick, time and type.\n"
    "A directory is searched for .mid .midi .kar .rmi .smf files and archives\n"
    "(.tar .tar.gz .tgz .tar.bz2 .tar.xz .tar.zst .zip .7z), read member by member;\n"
    "with no FILE, or when FILE is -, read standard input.\n"
    "\n"
    "  -t, --type=LIST      only these types: names or numbers 1-15, comma-separated\n"
    "                       (text copyright track_name instrument lyric marker\n"
    "                       cue_point program_name device_name meta_0a..meta_0f)\n"
    "      --track=LIST     only the texts of these tracks (numbers from 0, comma-\n"
    "                       separated); with --lyrics and --lrc, the part sung\n"
    "  -e, --encoding=NAME  character set of the texts (default auto: UTF-8 if\n"
    "                       valid, else the set that reads best, per file;\n"
    "                       auto:SET,... prefers those sets); e.g. latin1, cp1251\n"
    "      --json           JSON Lines instead of tab-separated lines\n"
    "      --hex            add each text's bytes in hex\n"
    "      --header         first a line with the column names (TSV)\n"
    "      --lyrics         each file's sung words as plain lines\n"
    "      --lrc[=words]    the lyrics as LRC, with each line's time (and with\n"
    "                       words, each syllable's)\n"
    "      --summary        one record per file instead: is it readable, its header,\n"
    "                       length, texts, their set, title, lyric lines, and why\n"
    "                       it failed\n"
    "      --files-from=FILE  read the names of further inputs from FILE (- for\n"
    "                       standard input), one per line, after the operands\n"
    "  -0, --null           the names in FILE are separated by NUL bytes\n"
    "      --strict         end running status at meta-events and sysex, and take\n"
    "                       tempo from the first track only (formats 0 and 1), as\n"
    "                       the file format has it (default: as players do)\n"
    "      --output-dir=DIR  with --lyrics or --lrc, each file's lines into a file\n"
    "                       of its own: DIR/NAME.txt or .lrc, NAME the file's path\n"
    "                       below its folder operand, or its name as given (an\n"
    "                       archive's member: DIR/ARCHIVE/MEMBER); one process\n"
    "      --force          let --output-dir replace files that are there\n"
    "  -j, --jobs=N         read with N worker processes (default: the number of\n"
    "                       CPUs when a folder, a list or more than one operand is\n"
    "                       given, else 1); the output is the same, in order\n"
    "      --shard=I/N      only the I-th of N disjoint shares of the inputs\n"
    "                       (I from 1 to N; 0 is N), by each file's real path\n"
    "      --malformed-ok   exit status 0 when files were only malformed (they\n"
    "                       are still reported)\n"
    "      --label=NAME     name standard input NAME instead of -\n"
    "      --progress       a progress line on standard error (default: when it\n"
    "                       is a terminal and the scan takes over a second)\n"
    "      --no-progress    never a progress line\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "TSV columns: file track tick seconds type text [hex]; with --summary,\n"
    "file status format tracks division seconds texts encoding title lyrics message.\n"
    "Exit status: 0 if all went well, 1 if a file is malformed (or an archive\n"
    "damaged), 2 if an input could not be read, an option is wrong or output\n"
    "failed.\n";

enum LongOnly {
    kJson = 256, kHex, kHeader, kLyrics, kLrc, kHelp, kVersion, kFilesFrom, kStrict, kSummary, kTrack,
    kOutputDir, kForce, kShard, kMalformedOk, kLabel, kProgress, kNoProgress
};

constexpr option kOptions[] = {
    {"type", required_argument, nullptr, 't'},   {"encoding", required_argument, nullptr, 'e'},
    {"json", no_argument, nullptr, kJson},       {"hex", no_argument, nullptr, kHex},
    {"header", no_argument, nullptr, kHeader},   {"lyrics", no_argument, nullptr, kLyrics},
    {"lrc", optional_argument, nullptr, kLrc},
    {"help", no_argument, nullptr, kHelp},       {"version", no_argument, nullptr, kVersion},
    {"files-from", required_argument, nullptr, kFilesFrom}, {"null", no_argument, nullptr, '0'},
    {"strict", no_argument, nullptr, kStrict},
    {"summary", no_argument, nullptr, kSummary},
    {"jobs", required_argument, nullptr, 'j'},   {"shard", required_argument, nullptr, kShard},
    {"malformed-ok", no_argument, nullptr, kMalformedOk}, {"label", required_argument, nullptr, kLabel},
    {"progress", no_argument, nullptr, kProgress}, {"no-progress", no_argument, nullptr, kNoProgress},
    {"track", required_argument, nullptr, kTrack},
    {"output-dir", required_argument, nullptr, kOutputDir},
    {"force", no_argument, nullptr, kForce},
    {nullptr, 0, nullptr, 0},
};

// A piece of the command line in a message, escaped as a TSV field.
std::string inQuotes(std::string_view text) { return "'" + tsvField(text) + "'"; }

// The items of a comma-separated option argument, each handed to `take`,
// which says whether it names something; an empty list or item, or one not
// taken, is a usage error (its message, or empty for none).
template <typename Take>
std::string parseList(const char *option, const char *what, std::string_view list, Take take) {
    if (list.empty()) return std::string("no ") + what + " given to " + option;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string item(list.substr(start, comma - start));
        if (item.empty()) return std::string("empty item in ") + option + " " + inQuotes(list);
        if (!take(item)) return std::string("unknown ") + what + " " + inQuotes(item);
        if (comma == list.size()) return {};
        start = comma + 1;
    }
}

Parsed usageError(const std::string &message) {
    if (!message.empty()) std::fprintf(stderr, "midiscan: %s\n", message.c_str());
    std::fputs("Try 'midiscan --help' for more information.\n", stderr);
    Parsed parsed;
    parsed.exitNow = 2;
    return parsed;
}

// A whole number of at most `most`, in decimal; false for anything else.
bool parseCount(std::string_view text, unsigned most, unsigned &value) {
    if (text.empty() || text.size() > 9) return false;
    unsigned long number = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (number > most) return false;
    value = static_cast<unsigned>(number);
    return true;
}

}  // namespace

long parseTrack(const std::string &item) {
    if (item.empty() || item.size() > 5) return -1;
    for (char c : item)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    const long value = std::strtol(item.c_str(), nullptr, 10);
    return value <= 65535 ? value : -1;
}

Parsed parseCommandLine(int argc, char **argv) {
    Parsed parsed;
    ScanSettings &settings = parsed.line.settings;
    bool typesGiven = false;
    // Each format's own: the last one given must not silently win.
    bool jsonGiven = false;
    bool lyricsGiven = false;
    bool lrcGiven = false;
    opterr = 0;
    optind = 1;
    for (;;) {
        const int option = getopt_long(argc, argv, ":t:e:0j:", kOptions, nullptr);
        if (option == -1) break;
        switch (option) {
        case 't': {
            if (!typesGiven) settings.types.fill(false);
            typesGiven = true;
            const std::string error = parseList("--type", "type", optarg, [&](const std::string &item) {
                const int type = parseType(item);
                if (type != 0) settings.types[static_cast<std::size_t>(type)] = true;
                return type != 0;
            });
            if (!error.empty()) return usageError(error);
            break;
        }
        case kTrack: {
            const std::string error = parseList("--track", "track", optarg, [&](const std::string &item) {
                const long track = parseTrack(item);
                if (track < 0) return false;
                const auto index = static_cast<std::size_t>(track);
                if (settings.tracks.size() <= index) settings.tracks.resize(index + 1, false);
                settings.tracks[index] = true;
                return true;
            });
            if (!error.empty()) return usageError(error);
            break;
        }
        case 'e': settings.encoding = optarg; break;
        case kJson:
            settings.format = ScanSettings::Format::Json;
            jsonGiven = true;
            break;
        case kHex: settings.hex = true; break;
        case kHeader: settings.header = true; break;
        case kLyrics:
            settings.format = ScanSettings::Format::Lyrics;
            lyricsGiven = true;
            break;
        case kLrc:
            if (optarg != nullptr && std::string_view(optarg) != "words")
                return usageError("unknown value " + inQuotes(optarg) + " for --lrc (only 'words')");
            settings.lrcWords = optarg != nullptr;
            lrcGiven = true;
            break;
        case kFilesFrom: parsed.line.lists.emplace_back(optarg); break;
        case '0': parsed.line.nulSeparated = true; break;
        case kStrict: settings.strict = true; break;
        case kOutputDir:
            if (*optarg == '\0') return usageError("no folder given to --output-dir");
            parsed.line.outputDir = optarg;
            break;
        case kForce: parsed.line.force = true; break;
        case kSummary: settings.summary = true; break;
        case 'j':
            if (!parseCount(optarg, 1024, parsed.line.jobs) || parsed.line.jobs == 0)
                return usageError("-j takes a number of workers from 1 to 1024, not " + inQuotes(optarg));
            break;
        case kShard: {
            const std::string_view text(optarg);
            const std::size_t slash = text.find('/');
            unsigned index = 0;
            unsigned count = 0;
            if (slash == std::string_view::npos || !parseCount(text.substr(0, slash), 1000000000, index) ||
                !parseCount(text.substr(slash + 1), 1000000000, count) || count == 0 || index > count)
                return usageError("--shard takes I/N, with 1 <= I <= N (or 0 for N), not " + inQuotes(optarg));
            parsed.line.shardIndex = index % count;
            parsed.line.shardCount = count;
            break;
        }
        case kMalformedOk: parsed.line.malformedOk = true; break;
        case kLabel: parsed.line.label = optarg; break;
        case kProgress: parsed.line.progress = CommandLine::Progress::On; break;
        case kNoProgress: parsed.line.progress = CommandLine::Progress::Off; break;
        case kHelp:
            std::fputs(kUsage, stdout);
            parsed.exitNow = std::fflush(stdout) == 0 ? 0 : 2;
            return parsed;
        case kVersion:
            std::puts("midiscan " MIDISCAN_VERSION);
            parsed.exitNow = std::fflush(stdout) == 0 ? 0 : 2;
            return parsed;
        case ':':
            return usageError("option " + inQuotes(argv[optind - 1]) + " needs an argument");
        default: {
            const std::string shown =
                optopt != 0 ? std::string("-") + static_cast<char>(optopt) : std::string(argv[optind - 1]);
            return usageError("unknown option " + inQuotes(shown));
        }
        }
    }
    if (!typesGiven) settings.types.fill(true);
    if (lrcGiven) {
        // The options that choose or shape another output.
        const std::pair<bool, const char *> others[] = {
            {lyricsGiven, "--lyrics"}, {jsonGiven, "--json"}, {settings.hex, "--hex"},
            {settings.header, "--header"}, {typesGiven, "--type"},
            {settings.summary, "--summary"},
        };
        for (const auto &other : others)
            if (other.first) return usageError(std::string("--lrc takes no ") + other.second);
        settings.format = ScanSettings::Format::Lrc;
    }
    if (settings.summary && (lyricsGiven || settings.hex))
        return usageError("--summary takes no --lyrics or --hex");
    if (lyricsGiven && (jsonGiven || settings.hex || settings.header || typesGiven))
        return usageError("--lyrics takes no --json, --hex, --header or --type");
    const bool sung = settings.format == ScanSettings::Format::Lyrics || settings.format == ScanSettings::Format::Lrc;
    if (!parsed.line.outputDir.empty() && !sung) return usageError("--output-dir goes with --lyrics or --lrc");
    if (parsed.line.force && parsed.line.outputDir.empty()) return usageError("--force goes with --output-dir");
    if (settings.format == ScanSettings::Format::Json && settings.header)
        return usageError("--header is for the tab-separated output, not --json");
    // auto:SET,SET... names the sets that auto prefers. An empty name, or an
    // empty item of the list, is refused as --type refuses one.
    const auto opens = [](const std::string &name) {
        TextDecoder decoder;
        return decoder.open(name);
    };
    if (settings.encoding.empty()) return usageError("no encoding given to --encoding");
    if (settings.encoding.compare(0, 5, "auto:") == 0) {
        const std::string list = settings.encoding.substr(5);
        if (list.empty()) return usageError("no set given after 'auto:'");
        std::vector<std::string> named;
        const std::string error = parseList("--encoding", "encoding", list, [&](const std::string &item) {
            named.push_back(item);
            return opens(item);
        });
        if (!error.empty()) return usageError(error);
        settings.preferred = named;
        settings.encoding = "auto";
    } else if (settings.encoding != "auto" && !opens(settings.encoding)) {
        return usageError("unknown encoding " + inQuotes(settings.encoding));
    }
    for (int i = optind; i < argc; ++i) parsed.line.operands.emplace_back(argv[i]);
    const std::vector<std::string> &lists = parsed.line.lists;
    if (parsed.line.nulSeparated && lists.empty()) return usageError("-0 goes with --files-from");
    // A list read from standard input leaves nothing there to scan.
    const auto isStandardInput = [](const std::string &name) { return name == "-"; };
    if (std::count_if(lists.begin(), lists.end(), isStandardInput) > 1 ||
        (std::any_of(lists.begin(), lists.end(), isStandardInput) &&
         std::any_of(parsed.line.operands.begin(), parsed.line.operands.end(), isStandardInput)))
        return usageError("standard input is read once: as one list of names or as an input");
    return parsed;
}

}  // namespace scan
