// Runs the built midiscan command as a separate process.
#pragma once

#include "run_process.h"

#include <string>
#include <vector>

// Runs midiscan with `args`, standard input from `stdinPath` (or an empty
// input), standard output and error to files.
CommandResult runMidiscan(const std::vector<std::string> &args, const std::string &stdinPath = "");

// Runs `command` through the shell, with "MIDISCAN" in it standing for the
// quoted path of the command; standard output and error to files.
CommandResult runShell(const std::string &command);
