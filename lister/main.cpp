// miditext: lists the text events of a Standard MIDI File, one per line.
#include "field_escape.h"
#include "lister.h"
#include "midi_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Statuses apart from 1 (malformed input): the input cannot be read at all,
// or the output was lost.
constexpr int kCannotOpen = 2;
constexpr int kCannotWrite = 2;

// The name is escaped as midiscan escapes a path (`\n`, `\x1b`, `\\`, ...),
// so that the message is one line and a terminal obeys nothing in it. It is
// escaped into a block from malloc, not into a std::string, which would make
// miditext load the C++ runtime for this one message.
// `verb` is "open" or "read".
[[noreturn]] void cannotUse(const char *verb, const char *name, int error) {
    const std::size_t length = std::strlen(name);
    char *escaped = static_cast<char *>(std::malloc(length * scan::kTsvGrowth + 1));
    if (escaped != nullptr) *scan::escapeTsv(escaped, {name, length}) = '\0';
    std::fprintf(stderr, "miditext: cannot %s '%s': %s\n", verb, escaped != nullptr ? escaped : "?",
                 std::strerror(error));
    std::free(escaped);
    std::exit(kCannotOpen);
}

[[noreturn]] void cannotOpen(const char *name, int error) { cannotUse("open", name, error); }

[[noreturn]] void cannotReadStandardInput(int error) {
    std::fprintf(stderr, "miditext: cannot read standard input: %s\n", std::strerror(error));
    std::exit(kCannotOpen);
}

// The file named on the command line, or null for standard input.
const char *inputName = nullptr;

// A read that failed (EIO, say) is no fault of the file: it is reported as a
// file that cannot be opened is, rather than as the premature end that the
// reader saw.
void checkInput() {
    const int error = lister_readError();
    if (error == 0) return;
    if (inputName == nullptr) cannotReadStandardInput(error);
    cannotUse("read", inputName, error);
}

std::FILE *openInput(const char *name) {
    std::FILE *file = std::fopen(name, "rb");
#if defined(_WIN32)
    // Windows refuses to open a directory, calling it "Permission denied".
    struct stat folder {};
    if (file == nullptr && errno == EACCES && stat(name, &folder) == 0 && S_ISDIR(folder.st_mode))
        cannotOpen(name, EISDIR);
#endif
    if (file == nullptr) cannotOpen(name, errno);
    // A directory opens on some systems but holds no bytes to read.
    struct stat info {};
    if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) cannotOpen(name, EISDIR);
    return file;
}

// Standard input that is not open, is open for writing only, or is a
// directory holds no file: it fails as a named file that cannot be opened
// would, rather than reading as an empty (malformed) input.
std::FILE *standardInput() {
    const int fd = fileno(stdin);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) cannotReadStandardInput(fd < 0 ? EBADF : errno);
    if (S_ISDIR(info.st_mode)) cannotReadStandardInput(EISDIR);
#if defined(_WIN32)
    _setmode(fd, _O_BINARY);
#else
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1 && (flags & O_ACCMODE) == O_WRONLY) cannotReadStandardInput(EBADF);
#endif
    return stdin;
}

// A write that failed at any time (a full disk, a closed pipe with SIGPIPE
// ignored, a closed descriptor) leaves the stream's error flag set: lost
// output must not end as a success. When the final flush has nothing left to
// write, errno still holds the reason of the failed write, since reading and
// parsing set it on no success.
void checkOutput() {
    const int earlier = errno;
    const bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout)) return;
    const int reason = flushed ? earlier : errno;
    std::fprintf(stderr, "miditext: cannot write output: %s\n", std::strerror(reason != 0 ? reason : EIO));
    std::exit(kCannotWrite);
}

// The reader's failure hook: before the malformed input's status 1, a failed
// read and lost output, each of which ends with status 2 and its message.
void onMalformed(const char *) {
    checkInput();
    lister_flushText();
    checkOutput();
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) inputName = argv[1];
    lister_setInput(inputName != nullptr ? openInput(inputName) : standardInput());
    Mf_getBlock = lister_nextBlock;
    Mf_onText = lister_printText;
    Mf_onError = onMalformed;
    mf_readFile();
    checkInput();
    // The printer's gathered lines go to stdout now, so that anything that
    // checks stdout after the read sees them (the failure path's exit passes
    // them on as well).
    lister_flushText();
    checkOutput();
    return 0;
}
