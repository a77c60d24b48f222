// The repair of malformed UTF-8, apart from the checks in utf8.cpp: it builds
// a std::string, and miditext, which links the checks, needs the C library
// alone.
#include "utf8.h"

namespace scan {

void repairUtf8(const unsigned char *data, std::size_t length, std::string &out) {
    std::size_t i = 0;
    while (i < length) {
        std::size_t run = i;
        while (run < length && data[run] < 0x80) ++run;
        out.append(reinterpret_cast<const char *>(data + i), run - i);
        i = run;
        if (i == length) break;
        const std::size_t step = utf8SequenceLength(data + i, length - i);
        if (step == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(reinterpret_cast<const char *>(data + i), step);
            i += step;
        }
    }
}

}  // namespace scan
