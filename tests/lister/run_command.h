// Runs the built miditext command as a separate process.
#pragma once

#include "run_process.h"

#include <string>
#include <vector>

// Runs miditext with `args` (each quoted for the shell), standard input from
// `stdinPath` (or an empty input), standard output and error to files.
CommandResult runMiditext(const std::vector<std::string> &args, const std::string &stdinPath = "");

// Runs miditext with standard input and standard output both pipes: `input`
// is written into the one, the other is read until the end.
CommandResult runMiditextPiped(const std::string &input);

// Runs miditext on the file at `path` with standard output a terminal (a
// pseudo-terminal, whose line discipline turns each newline into CR LF).
// Sets `available` to false where no pseudo-terminal can be had (Windows).
CommandResult runMiditextOnTerminal(const std::string &path, bool &available);
