// miditext: lists the text events of a Standard MIDI File, one per line.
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
#endif

namespace {

// Status for a named file that cannot be opened, apart from 1 (malformed).
constexpr int kCannotOpen = 2;

[[noreturn]] void cannotOpen(const char *name, int error) {
    std::fprintf(stderr, "miditext: cannot open '%s': %s\n", name, std::strerror(error));
    std::exit(kCannotOpen);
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

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1) {
        lister_input = openInput(argv[1]);
    } else {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);
#endif
        lister_input = stdin;
    }
    Mf_getc = lister_nextByte;
    Mf_onText = lister_printText;
    mf_readFile();
    // The printer's gathered lines go to stdout now, so that anything that
    // checks stdout after the read sees them (the failure path's exit passes
    // them on as well).
    lister_flushText();
    return 0;
}
