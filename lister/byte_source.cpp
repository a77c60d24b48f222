// The byte source: the input read in large blocks, handed out one byte per
// call.
#include "lister.h"

#include <cstddef>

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

// fread, not one read per call, since it retries a short read of a pipe and
// keeps the end of the stream sticky, as the stream's own getter does.
// Returns the first byte of the new block, or null when none was read.
[[gnu::noinline]] const unsigned char *refill() {
    const std::size_t got = std::fread(block, 1, kBlock, input);
    if (got == 0) return nullptr;
    end = block + got;
    return block;
}

}  // namespace

void lister_setInput(std::FILE *stream) {
    input = stream;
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
