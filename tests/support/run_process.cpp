#include "run_process.h"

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

struct Scratch {
    std::string path;
    Scratch() {
#if defined(_WIN32)
        // ctest runs test processes side by side: each needs a folder of its own.
        path = std::string(std::getenv("TEMP") ? std::getenv("TEMP") : ".") + "\\mf-test-" +
               std::to_string(_getpid());
        std::filesystem::create_directories(path);
#else
        char pattern[] = "/tmp/mf-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
#endif
    }
    ~Scratch() {
        // The error_code overload reports file-system errors without throwing; an exception that
        // left this destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace

const std::string &scratchDir() {
    static const Scratch scratch;
    return scratch.path;
}

std::string writeScratchFile(const std::string &name, const std::string &bytes) {
    const std::string path = scratchDir() + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string shellQuote(const std::string &word) {
#if defined(_WIN32)
    return "\"" + word + "\"";
#else
    std::string out = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
    // quote and reopens it: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
#endif
}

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

bool neverStarted(int status) {
#if defined(_WIN32)
    return status == -1 || status == 9009;
#else
    (void)status;
    return false;
#endif
}

CommandResult runCommandLine(const std::string &command) {
    const std::string outPath = scratchDir() + "/stdout";
    const std::string errPath = scratchDir() + "/stderr";
    const std::string line =
        command + " > " + shellQuote(outPath) + " 2> " + shellQuote(errPath);
    CommandResult result;
    for (int tried = 0; tried < kCommandTries; ++tried) {
        // A run that writes nothing must not read the output of the one before.
        std::error_code ignored;
        std::filesystem::remove(outPath, ignored);
        std::filesystem::remove(errPath, ignored);
        result.status = exitStatus(std::system(shellLine(line).c_str()));
        if (!neverStarted(result.status)) break;
    }
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}
