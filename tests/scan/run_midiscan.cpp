/*
 * Builds shell lines for the tests: runMidiscan quotes the arguments and redirects input, then
 * runShell fills in the program's path.
 */
#include "run_midiscan.h"

// The search restarts at the front after each replacement, so MIDISCAN_PATH must not itself
// contain MIDISCAN.
CommandResult runShell(const std::string &command) {
    std::string line = command;
    const std::string program = shellQuote(MIDISCAN_PATH);
    for (std::size_t at; (at = line.find("MIDISCAN")) != std::string::npos;)
        line.replace(at, 8, program);
#if !defined(_WIN32)
    // A group, so that the redirections cover a whole pipeline.
    line = "(" + line + ")";
#endif
    return runCommandLine(line);
}

// With no stdinPath, an empty scratch file keeps the command from reading the test's own standard
// input.
CommandResult runMidiscan(const std::vector<std::string> &args, const std::string &stdinPath) {
    const std::string input = stdinPath.empty() ? writeScratchFile("empty-input", "") : stdinPath;
    std::string command = "MIDISCAN";
    for (const std::string &arg : args) command += " " + shellQuote(arg);
    return runShell(command + " < " + shellQuote(input));
}
