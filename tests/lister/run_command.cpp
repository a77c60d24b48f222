#include "run_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#if defined(_WIN32)
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string quote(const std::string &word) {
#if defined(_WIN32)
    return "\"" + word + "\"";
#else
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

// The command line for std::system and popen. On Windows cmd.exe /c drops the
// first and the last quote of a line that starts with one, so the whole line
// gets one more pair.
std::string shellLine(const std::string &command) {
#if defined(_WIN32)
    return "\"" + command + "\"";
#else
    return command;
#endif
}

int exitStatus(int raw) {
#if defined(_WIN32)
    return raw;
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
#endif
}

struct Scratch {
    std::string path;
    Scratch() {
#if defined(_WIN32)
        // ctest runs test processes side by side: each needs a folder of its own.
        path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\miditext-test-" +
               std::to_string(_getpid());
        std::system(("mkdir " + quote(path)).c_str());
#else
        char pattern[] = "/tmp/miditext-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
#endif
    }
    ~Scratch() {
#if defined(_WIN32)
        std::system(("rmdir /s /q " + quote(path)).c_str());
#else
        std::system(("rm -rf " + quote(path)).c_str());
#endif
    }
};

}  // namespace

const std::string &scratchDir() {
    static const Scratch scratch;
    return scratch.path;
}

std::string writeScratchFile(const std::string &name, const std::string &bytes) {
    const std::string path = scratchDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

CommandResult runMiditext(const std::vector<std::string> &args, const std::string &stdinPath) {
    const std::string input = stdinPath.empty() ? writeScratchFile("empty-input", "") : stdinPath;
    const std::string outPath = scratchDir() + "/stdout";
    const std::string errPath = scratchDir() + "/stderr";
    std::string command = quote(MIDITEXT_PATH);
    for (const std::string &arg : args) command += " " + quote(arg);
    command += " < " + quote(input) + " > " + quote(outPath) + " 2> " + quote(errPath);
    CommandResult result;
    result.status = exitStatus(std::system(shellLine(command).c_str()));
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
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
    const std::string copier = quote(COPY_BYTES_PATH) + " ";
#else
    const std::string copier = "cat ";
#endif
    const std::string inPath = writeScratchFile("piped-input", input);
    const std::string errPath = scratchDir() + "/stderr";
    CommandResult result = readFromPipe(copier + quote(inPath) + " | " + quote(MIDITEXT_PATH) +
                                        " 2> " + quote(errPath));
    result.err = readFile(errPath);
    return result;
}

CommandResult runMiditextOnTerminal(const std::string &path, bool &available) {
    available = std::system("command -v script > /dev/null 2>&1") == 0;
    if (!available) return {};
    const std::string inner = quote(MIDITEXT_PATH) + " " + quote(path);
    return readFromPipe("script -qec " + quote(inner) + " /dev/null < /dev/null");
}
