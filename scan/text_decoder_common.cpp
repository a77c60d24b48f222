// The parts of the decoder that are the same on every platform.
#include "text_decoder.h"
#include "utf8.h"

namespace scan {

std::string_view TextDecoder::view(const unsigned char *data, std::size_t length,
                                   std::string &scratch) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), length);
    if (utf8_ ? isValidUtf8(data, length) : asciiCompatible_ && isAscii(data, length))
        return bytes;
    scratch.clear();
    decode(data, length, scratch);
    return scratch;
}

void TextDecoder::decode(const unsigned char *data, std::size_t length, std::string &out) {
    if (utf8_) {
        repairUtf8(data, length, out);
        return;
    }
    if (asciiCompatible_ && isAscii(data, length)) {
        out.append(reinterpret_cast<const char *>(data), length);
        return;
    }
    decodeInSet(data, length, out);
}

}  // namespace scan
