#include "run_midiscan.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

int exitStatus(int raw) {
#if defined(_WIN32)
    return raw;
#else
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
#endif
}

// cmd.exe /c drops the first and last quote of a line that starts with one.
std::string shellLine(const std::string &command) {
#if defined(_WIN32)
    return "\"" + command + "\"";
#else
    return command;
#endif
}

struct Scratch {
    std::string path;
    Scratch() {
#if defined(_WIN32)
        path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\midiscan-test-" +
               std::to_string(_getpid());
        std::filesystem::create_directories(path);
#else
        char pattern[] = "/tmp/midiscan-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
#endif
    }
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string &scanScratchDir() {
    static const Scratch scratch;
    return scratch.path;
}

std::string writeScanFile(const std::string &name, const std::string &bytes) {
    const std::string path = scanScratchDir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string shellQuote(const std::string &word) {
#if defined(_WIN32)
    return "\"" + word + "\"";
#else
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

ScanResult runShell(const std::string &command) {
    const std::string outPath = scanScratchDir() + "/stdout";
    const std::string errPath = scanScratchDir() + "/stderr";
    std::string line = command;
    const std::string program = shellQuote(MIDISCAN_PATH);
    for (std::size_t at; (at = line.find("MIDISCAN")) != std::string::npos;)
        line.replace(at, 8, program);
#if !defined(_WIN32)
    // A group, so that the redirections cover a whole pipeline.
    line = "(" + line + ")";
#endif
    line += " > " + shellQuote(outPath) + " 2> " + shellQuote(errPath);
    ScanResult result;
    result.status = exitStatus(std::system(shellLine(line).c_str()));
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

ScanResult runMidiscan(const std::vector<std::string> &args, const std::string &stdinPath) {
    const std::string input = stdinPath.empty() ? writeScanFile("empty-input", "") : stdinPath;
    std::string command = "MIDISCAN";
    for (const std::string &arg : args) command += " " + shellQuote(arg);
    return runShell(command + " < " + shellQuote(input));
}
