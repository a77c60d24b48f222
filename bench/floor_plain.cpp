// The plain floor: the cheapest way to pull a file's bytes one at a time
// through stdio's buffer, with the unlocked getter called inline.
//   mf_floor_plain FILE   (or standard input)
#include <cstdio>

int main(int argc, char **argv) {
    std::FILE *in = argc > 1 ? std::fopen(argv[1], "rb") : stdin;
    if (in == nullptr) return 2;
    unsigned long sum = 0;
    for (int c; (c = getc_unlocked(in)) != EOF;) sum += static_cast<unsigned long>(c);
    // Printing the sum keeps the loop from being optimised away.
    std::printf("%lu\n", sum);
    return 0;
}
