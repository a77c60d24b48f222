// The command line: options (getopt_long) and operands.
#pragma once

#include "settings.h"

#include <optional>
#include <string>
#include <vector>

namespace scan {

struct CommandLine {
    ScanSettings settings;
    std::vector<std::string> operands;  // none, and no list: standard input
    // --files-from: lists of further names ("-": standard input), read in
    // turn after the operands; -0: their names are NUL-separated.
    std::vector<std::string> lists;
    bool nulSeparated = false;
    // -j: worker processes (0: the default, chosen once the operands are
    // known).
    unsigned jobs = 0;
    // --shard=I/N: the I-th of N shares (count 0: every input).
    unsigned shardIndex = 0;
    unsigned shardCount = 0;
    bool malformedOk = false;         // --malformed-ok
    std::string label = "-";          // --label: standard input's name
    enum class Progress { Auto, On, Off } progress = Progress::Auto;
    // --output-dir: each input's lyrics in a file of its own below it;
    // --force: replacing files that are there.
    std::string outputDir;
    bool force = false;
};

// The exit status of a run that ends at the options: 0 after --help or
// --version, 2 after a usage error (already reported on standard error);
// nothing when the scan is to run.
struct Parsed {
    CommandLine line;
    std::optional<int> exitNow;
};

Parsed parseCommandLine(int argc, char **argv);

// The track that a --track item names (0 to 65535, in decimal), or -1.
long parseTrack(const std::string &item);

}  // namespace scan
