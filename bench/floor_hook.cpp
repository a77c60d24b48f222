// The hook floor: the same byte loop as the plain floor, but each byte comes
// from one call through a function-pointer variable, the reader's design,
// and is counted off a global that the byte source could read, as the
// reader counts it off Mf_bytesLeft.
//   mf_floor_hook FILE   (or standard input)
#include "floor_hook.h"

int main(int argc, char **argv) {
    floor_input = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (floor_input == nullptr) return 2;
    floor_getc = floor_nextByte;
    std::uint32_t left = 0;
    unsigned long sum = 0;
    for (int c; (c = floor_getc()) != -1;) {
        floor_bytesLeft = --left;
        sum += static_cast<unsigned long>(c);
    }
    std::printf("%lu\n", sum);
    return 0;
}
