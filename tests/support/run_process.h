// Runs a built command as a separate process, through the shell, with its
// standard streams in files of a scratch folder: what the command tests share.
#pragma once

#include <string>

struct CommandResult {
    int status = -1;
    std::string out;  // standard output, as bytes
    std::string err;  // standard error, as bytes
};

// A scratch folder of this test process's own, removed at exit.
const std::string &scratchDir();

// Writes `bytes` to the file `name` below the scratch folder (folders made as
// needed) and returns its path.
std::string writeScratchFile(const std::string &name, const std::string &bytes);

// The whole contents of the file at `path`, as bytes.
std::string readFile(const std::string &path);

// Quotes a word for the shell that std::system and popen run.
std::string shellQuote(const std::string &word);

// The command line for std::system and popen. On Windows cmd.exe /c drops the
// first and the last quote of a line that starts with one, so the whole line
// gets one more pair.
std::string shellLine(const std::string &command);

// The exit status of a command, from what std::system or pclose returned; a
// signal's end is 128 plus its number, as in the shell.
int exitStatus(int raw);

// Whether a status says the command never started. Under wine, with many
// tests side by side, a command now and then does not: std::system gives -1,
// or cmd.exe gives 9009 ("not recognized") for a program that is there. No
// test runs a program that is missing, so such a run is tried again.
bool neverStarted(int status);

// How many times a command that never started is run.
constexpr int kCommandTries = 5;

// Runs `command` through the shell (again if it never started), its standard
// output and error to files of the scratch folder, and returns the status and
// both streams.
CommandResult runCommandLine(const std::string &command);
