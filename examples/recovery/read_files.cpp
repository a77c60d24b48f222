// Reads every file named on the command line in one process, and goes on
// after a malformed one: the error hook leaves the reader by an exception.
//   read_files_cpp song.mid broken.mid other.mid
// prints one line per file and ends with status 1 if any file failed.
#include "midi_reader.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::istreambuf_iterator<char> next;
const std::istreambuf_iterator<char> end;
long texts = 0;

// The message is valid only during the call; the exception keeps a copy.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

int main(int argc, char **argv) {
    // Hooks are plain function pointers without a context: captureless
    // lambdas convert to them.
    Mf_getc = [] { return next == end ? -1 : static_cast<unsigned char>(*next++); };
    Mf_onText = [](int, int, const unsigned char *) { ++texts; };
    Mf_onError = [](const char *message) { throw Malformed(message); };

    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::cout << argv[i] << ": cannot open\n";
            status = 1;
            continue;
        }
        next = std::istreambuf_iterator<char>(file);
        texts = 0;
        try {
            mf_readFile();
            std::cout << argv[i] << ": " << texts << " texts\n";
        } catch (const Malformed &error) {
            std::cout << argv[i] << ": malformed after " << texts << " texts: " << error.what() << '\n';
            status = 1;
        }
    }
    return status;
}
