#include "run_command.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#if !defined(_WIN32)
#include <cerrno>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

CommandResult runMiditext(const std::vector<std::string> &args, const std::string &stdinPath) {
    const std::string input = stdinPath.empty() ? writeScratchFile("empty-input", "") : stdinPath;
    std::string command = shellQuote(MIDITEXT_PATH);
    for (const std::string &arg : args) command += " " + shellQuote(arg);
    return runCommandLine(command + " < " + shellQuote(input));
}

namespace {

CommandResult readFromPipe(const std::string &command) {
#if defined(_WIN32)
    // Without "b" the pipe would be read in text mode, turning CR LF into LF.
    std::FILE *pipe = popen(shellLine(command).c_str(), "rb");
#else
    std::FILE *pipe = popen(shellLine(command).c_str(), "r");
#endif
    if (pipe == nullptr) throw std::runtime_error("popen failed");
    CommandResult result;
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, pipe)) > 0) result.out.append(block, count);
    result.status = exitStatus(pclose(pipe));
    return result;
}

CommandResult readFromPipeStarted(const std::string &command) {
    CommandResult result;
    for (int tried = 0; tried < kCommandTries; ++tried) {
        result = readFromPipe(command);
        if (!neverStarted(result.status) || !result.out.empty()) break;
    }
    return result;
}

}  // namespace

CommandResult runMiditextPiped(const std::string &input) {
    // The input travels through `cat` (on Windows a helper of the tests), so
    // that standard input is a pipe too. Wine's cmd.exe passes it through a
    // temporary file instead; check_binary_input.py feeds a real pipe.
#if defined(_WIN32)
    const std::string copier = shellQuote(COPY_BYTES_PATH) + " ";
#else
    const std::string copier = "cat ";
#endif
    const std::string inPath = writeScratchFile("piped-input", input);
    const std::string errPath = scratchDir() + "/stderr";
    // The file runCommandLine() writes too: a pipeline that never started
    // must not read the errors of the run before it.
    std::error_code ignored;
    std::filesystem::remove(errPath, ignored);
    CommandResult result = readFromPipeStarted(copier + shellQuote(inPath) + " | " +
                                               shellQuote(MIDITEXT_PATH) + " 2> " + shellQuote(errPath));
    result.err = readFile(errPath);
    return result;
}

CommandResult runMiditextOnTerminal(const std::string &path, bool &available) {
#if defined(_WIN32)
    (void)path;
    available = false;
    return {};
#else
    // A pseudo-terminal of the test's own, rather than one made by a command
    // such as script(1), which may add its own output to what is read.
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    available = child >= 0;
    if (!available) return {};
    if (child == 0) {
        execl(MIDITEXT_PATH, MIDITEXT_PATH, path.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    CommandResult result;
    char block[4096];
    for (;;) {
        const ssize_t count = read(terminal, block, sizeof block);
        if (count > 0) {
            result.out.append(block, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;  // EIO: the command has ended and closed its side
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(terminal);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
#endif
}
