// copy_bytes FILE: writes the bytes of FILE to standard output exactly as
// stored. The Windows end-to-end tests feed a pipe with it, because cmd.exe's
// `type` copies text, not bytes (wine's stops at the first 0x00).
#include <cstdio>

#include <fcntl.h>
#include <io.h>

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    std::FILE *in = std::fopen(argv[1], "rb");
    if (in == nullptr) return 2;
    _setmode(_fileno(stdout), _O_BINARY);
    char block[4096];
    std::size_t count;
    while ((count = std::fread(block, 1, sizeof block, in)) > 0) {
        if (std::fwrite(block, 1, count, stdout) != count) return 1;
    }
    return std::ferror(in) || std::fflush(stdout) != 0 ? 1 : 0;
}
