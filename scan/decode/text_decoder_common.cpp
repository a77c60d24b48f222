// The parts of the decoder that are the same on every platform.
#include "decode/text_decoder.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>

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

void TextDecoder::decodeInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink) {
    // Decided on the whole text, as decode() decides.
    if (asciiCompatible_ && isAscii(data, length)) {
        for (std::size_t at = 0; at < length; at += kSliceBytes)
            sink.take(reinterpret_cast<const char *>(data) + at, std::min(kSliceBytes, length - at));
        return;
    }
    if (!utf8_ && table_ == nullptr) {
        convertInSlices(data, length, sink);
        return;
    }
    // UTF-8 repaired, or a set of one byte per character: at most four bytes
    // come of one step, and a piece is handed on before it could overflow.
    constexpr std::size_t kStepMost = 4;
    char piece[kPieceBytes];
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < length) {
        if (kPieceBytes - used < kStepMost) {
            sink.take(piece, used);
            used = 0;
        }
        const unsigned char c = data[i];
        if (table_ != nullptr) {
            std::memcpy(piece + used, table_->bytes[c], kStepMost);
            used += table_->length[c];
            ++i;
        } else if (c < 0x80) {
            piece[used++] = static_cast<char>(c);
            ++i;
        } else if (const std::size_t step = utf8SequenceLength(data + i, length - i); step == 0) {
            std::memcpy(piece + used, kReplacement, 3);
            used += 3;
            ++i;
        } else {
            std::memcpy(piece + used, data + i, step);
            used += step;
            i += step;
        }
    }
    if (used > 0) sink.take(piece, used);
}

}  // namespace scan
