#include "run_command.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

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
    CommandResult result = readFromPipe(copier + shellQuote(inPath) + " | " +
                                        shellQuote(MIDITEXT_PATH) + " 2> " + shellQuote(errPath));
    result.err = readFile(errPath);
    return result;
}

CommandResult runMiditextOnTerminal(const std::string &path, bool &available) {
    available = std::system("command -v script > /dev/null 2>&1") == 0;
    if (!available) return {};
    const std::string inner = shellQuote(MIDITEXT_PATH) + " " + shellQuote(path);
    return readFromPipe("script -qec " + shellQuote(inner) + " /dev/null < /dev/null");
}
