// The parts of the decoder that are the same on every platform.
#include "text_decoder.h"
#include "utf8.h"

#include <algorithm>

namespace scan {

std::string_view TextDecoder::view(const unsigned char *data, std::size_t length,
                                   std::string &scratch) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), length);
    if (utf8_ ? isValidUtf8(data, length)
              : asciiCompatible_ && std::all_of(data, data + length,
                                                [](unsigned char c) { return c < 0x80; }))
        return bytes;
    scratch.clear();
    decode(data, length, scratch);
    return scratch;
}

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
