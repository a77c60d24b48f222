#include "run_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#if !defined(_WIN32)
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
        path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\miditext-test-" +
               std::to_string(std::rand());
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
    result.status = exitStatus(std::system(command.c_str()));
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

namespace {

CommandResult readFromPipe(const std::string &command) {
    std::FILE *pipe = popen(command.c_str(), "r");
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
    // The input travels through `cat`, so that standard input is a pipe too.
    const std::string inPath = writeScratchFile("piped-input", input);
    const std::string errPath = scratchDir() + "/stderr";
    CommandResult result = readFromPipe("cat " + quote(inPath) + " | " + quote(MIDITEXT_PATH) +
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
