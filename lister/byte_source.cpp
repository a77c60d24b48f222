// The byte source: the input read in large blocks, each handed to the reader
// whole.
#include "lister.h"

#include <cerrno>
#include <cstddef>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Large enough that a long file takes a few thousand reads rather than the
// tens of thousands of stdio's own buffer; its pages are touched only as far
// as the input fills them.
constexpr std::size_t kBlock = std::size_t{1} << 17;
unsigned char block[kBlock];

std::FILE *input = nullptr;
bool ended = false;
int readError = 0;

}  // namespace

void lister_setInput(std::FILE *stream) {
    input = stream;
    ended = false;
    readError = 0;
}

int lister_readError() { return readError; }

// One read of what the input holds now, up to a block: a pipe's bytes are
// parsed, and their lines printed, as they arrive rather than once a whole
// block has come (the reader asks again only once it has taken them all, so
// one block serves). A failed read ends the input, as the end of the stream
// does, and keeps its reason for lister_readError; the end stays the end for
// every later call.
std::size_t lister_nextBlock(const unsigned char **bytes) {
    if (ended) return 0;
    const int fd = fileno(input);
    for (;;) {
#if defined(_WIN32)
        const long got = _read(fd, block, static_cast<unsigned>(kBlock));
#else
        const long got = static_cast<long>(read(fd, block, kBlock));
#endif
        if (got > 0) {
            *bytes = block;
            return static_cast<std::size_t>(got);
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readError = errno != 0 ? errno : EIO;
        ended = true;
        return 0;
    }
}
