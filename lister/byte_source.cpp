// The byte source: the input read in large blocks, handed out one byte per
// call.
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

// The unread bytes of the block. Globals of their own, rather than the
// stream's buffer pointers behind a FILE pointer: the compiler then knows
// that the reader's stores (the byte count, the message bytes it keeps in
// registers) leave them alone, and keeps the read position in a register
// across the bytes of an event.
const unsigned char *next = block;
const unsigned char *end = block;
std::FILE *input = nullptr;

bool ended = false;

// One read of what the input holds now, up to a block: a pipe's bytes are
// parsed, and their lines printed, as they arrive rather than once a whole
// block has come. A failed read ends the input, as the end of the stream
// does, and the end stays the end for every later call. Returns the first
// byte of the new block, or null when none was read.
[[gnu::noinline]] const unsigned char *refill() {
    if (ended) return nullptr;
    const int fd = fileno(input);
    for (;;) {
#if defined(_WIN32)
        const long got = _read(fd, block, static_cast<unsigned>(kBlock));
#else
        const long got = static_cast<long>(read(fd, block, kBlock));
#endif
        if (got > 0) {
            end = block + got;
            return block;
        }
        if (got < 0 && errno == EINTR) continue;
        ended = true;
        return nullptr;
    }
}

}  // namespace

void lister_setInput(std::FILE *stream) {
    input = stream;
    ended = false;
    next = block;
    end = block;
}

int lister_nextByte() {
    const unsigned char *at = next;
    if (__builtin_expect(at == end, 0)) {
        at = refill();
        if (at == nullptr) return -1;
    }
    // Stored on both paths from one register, so that the reader's next call
    // finds the position there rather than reloading it.
    next = at + 1;
    return *at;
}
