// Fuzz target: the command's own path. The input is the file, read through
// the lister's byte source from a scratch file, with the lister's text
// printer as the text hook and both settings at 0, as the command runs them.
// Standard output goes to a scratch file; after each read, failed or not, it
// must hold exactly one line for each text event delivered so far, built here
// independently: printable bytes as they are, all others as '?'.
#include "lister.h"
#include "midi_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace {

struct ReadFailed {};

std::string g_expected;

void require(bool holds) {
    if (!holds) std::abort();
}

void onError(const char * /*message*/) { throw ReadFailed{}; }

void printAndExpect(int type, int length, const unsigned char *data) {
    require(length >= 0 && (length == 0 || data != nullptr));
    for (int i = 0; i < length; ++i) {
        const unsigned char c = data[i];
        g_expected += c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : '?';
    }
    g_expected += '\n';
    lister_printText(type, length, data);
}

// Points standard output at an unnamed scratch file, once per process.
bool captureStandardOutput() {
    std::FILE *scratch = std::tmpfile();
    require(scratch != nullptr);
    std::fflush(stdout);
    require(dup2(fileno(scratch), STDOUT_FILENO) == STDOUT_FILENO);
    return true;
}

std::string capturedOutput() {
    lister_flushText();
    require(std::fflush(stdout) == 0);
    const off_t size = lseek(STDOUT_FILENO, 0, SEEK_END);
    require(size >= 0);
    std::string out(static_cast<std::size_t>(size), '\0');
    if (size > 0) require(pread(STDOUT_FILENO, &out[0], out.size(), 0) == size);
    return out;
}

void clearOutput() {
    lister_flushText();
    std::fflush(stdout);
    std::rewind(stdout);
    require(ftruncate(STDOUT_FILENO, 0) == 0);
}

// An unnamed scratch file holding exactly `data`, read from its start: the
// byte source reads the stream's descriptor, so it must have one.
std::FILE *inputHolding(const std::uint8_t *data, std::size_t size) {
    static std::FILE *const scratch = std::tmpfile();
    require(scratch != nullptr);
    const int fd = fileno(scratch);
    require(ftruncate(fd, 0) == 0);
    if (size > 0) require(pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    require(lseek(fd, 0, SEEK_SET) == 0);
    return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool captured = captureStandardOutput();
    require(captured);
    clearOutput();
    g_expected.clear();

    std::FILE *const input = inputHolding(data, size);
    lister_setInput(input);
    Mf_getBlock = lister_nextBlock;
    Mf_onText = printAndExpect;
    Mf_onError = onError;
    try {
        mf_readFile();
    } catch (const ReadFailed &) {
    }
    lister_setInput(nullptr);
    require(capturedOutput() == g_expected);
    return 0;
}
