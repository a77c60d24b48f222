// Runs the built midiscan command as a separate process.
#pragma once

#include <string>
#include <vector>

struct ScanResult {
    int status = -1;
    std::string out;  // standard output, as bytes
    std::string err;  // standard error, as bytes
};

// A scratch folder of this test process's own, removed at exit.
const std::string &scanScratchDir();

// Writes `bytes` to the file `name` below the scratch folder (folders made
// as needed) and returns its path.
std::string writeScanFile(const std::string &name, const std::string &bytes);

// Quotes a word for the shell that std::system runs.
std::string shellQuote(const std::string &word);

// Runs midiscan with `args`, standard input from `stdinPath` (or an empty
// input), standard output and error to files.
ScanResult runMidiscan(const std::vector<std::string> &args, const std::string &stdinPath = "");

// Runs `command` through the shell, with "MIDISCAN" in it standing for the
// quoted path of the command; standard output and error to files.
ScanResult runShell(const std::string &command);
