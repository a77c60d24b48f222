// The parts of the decoder that are the same on every platform.
#include "decode/charset_names.h"
#include "decode/text_decoder.h"
#include "decode/unicode_form.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>

namespace scan {

namespace {

// Hands on the UTF-8 of one text in the form people search: the leading
// byte-order mark dropped, NFC. NFC joins a character with the marks after
// it, so a piece is handed on up to its last ASCII character (which nothing
// before it composes with), and the rest waits for the next piece; a piece
// without any waits up to kHeldMost bytes.
class SearchFormSink : public Utf8Sink {
public:
    explicit SearchFormSink(Utf8Sink &out) : out_(out) {}
    void take(const char *utf8, std::size_t length) override {
        held_.append(utf8, length);
        if (first_) {
            if (held_.size() < 3 && std::string_view("\xEF\xBB\xBF").substr(0, held_.size()) == held_) return;
            if (held_.compare(0, 3, "\xEF\xBB\xBF") == 0) held_.erase(0, 3);
            first_ = false;
        }
        std::size_t cut = held_.size();
        while (cut > 0 && static_cast<unsigned char>(held_[cut - 1]) >= 0x80) --cut;
        if (cut > 0) --cut;  // the ASCII character starts the part kept
        if (cut == 0) {
            if (held_.size() < kHeldMost) return;
            cut = held_.size();
        }
        pass(cut);
    }
    void finish() {
        first_ = false;
        pass(held_.size());
    }

private:
    static constexpr std::size_t kHeldMost = TextDecoder::kPieceBytes;
    void pass(std::size_t cut) {
        if (cut == 0) return;
        std::string part = held_.substr(0, cut);
        held_.erase(0, cut);
        if (needsSearchForm(part)) toNfc(part, 0);  // the mark is gone already
        // In pieces of at most kPieceBytes, each ending on a character.
        for (std::size_t at = 0; at < part.size();) {
            std::size_t to = std::min(part.size(), at + TextDecoder::kPieceBytes);
            while (to < part.size() && (static_cast<unsigned char>(part[to]) & 0xC0) == 0x80) --to;
            out_.take(part.data() + at, to - at);
            at = to;
        }
    }
    Utf8Sink &out_;
    std::string held_;
    bool first_ = true;
};

}  // namespace

void TextDecoder::opened(const std::string &name) {
    name_ = shownCharsetName(name);
    utf16Bom_ = name_ == "UTF-16";
    utf8_ = name_ == "UTF-8" || utf16Bom_;
}

bool TextDecoder::startsUtf16(const unsigned char *data, std::size_t length) {
    return length >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));
}

void TextDecoder::decodeUtf16(const unsigned char *data, std::size_t length, std::string &out) {
    const bool little = data[0] == 0xFF;
    auto unit = [&](std::size_t at) -> char32_t {
        const char32_t first = data[at];
        const char32_t second = data[at + 1];
        return little ? (first | second << 8) : (first << 8 | second);
    };
    auto put = [&](char32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    };
    std::size_t at = 2;  // past the mark
    while (at + 1 < length) {
        const char32_t first = unit(at);
        at += 2;
        if (first >= 0xD800 && first <= 0xDBFF && at + 1 < length) {
            const char32_t second = unit(at);
            if (second >= 0xDC00 && second <= 0xDFFF) {
                at += 2;
                put(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                continue;
            }
        }
        put(first >= 0xD800 && first <= 0xDFFF ? 0xFFFD : first);
    }
    if (at < length) out += kReplacement;  // an odd byte at the end
}

std::string_view TextDecoder::view(const unsigned char *data, std::size_t length,
                                   std::string &scratch) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), length);
    if (asciiCompatible_ && isAscii(data, length)) return bytes;
    if (utf8_ && !(utf16Bom_ && startsUtf16(data, length)) && isValidUtf8(data, length) &&
        !needsSearchForm(bytes))
        return bytes;
    scratch.clear();
    decode(data, length, scratch);
    return scratch;
}

void TextDecoder::decode(const unsigned char *data, std::size_t length, std::string &out) {
    const std::size_t start = out.size();
    if (utf16Bom_ && startsUtf16(data, length)) {
        decodeUtf16(data, length, out);
        toSearchForm(out, start);
        return;
    }
    if (utf8_) {
        repairUtf8(data, length, out);
        toSearchForm(out, start);
        return;
    }
    if (asciiCompatible_ && isAscii(data, length)) {
        out.append(reinterpret_cast<const char *>(data), length);
        return;
    }
    decodeInSet(data, length, out);
    // A text of a bytewise set is its bytes' texts, already in the form.
    if (!bytewise()) toSearchForm(out, start);
}

void TextDecoder::decodeInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink) {
    if (asciiCompatible_ && isAscii(data, length)) {
        decodeInSlicesAsIs(data, length, sink);
        return;
    }
    if (utf16Bom_ && startsUtf16(data, length)) {
        std::string text;
        decode(data, length, text);
        for (std::size_t at = 0; at < text.size();) {
            // Pieces that end on a character boundary.
            std::size_t to = std::min(text.size(), at + kPieceBytes);
            while (to < text.size() && (static_cast<unsigned char>(text[to]) & 0xC0) == 0x80) --to;
            sink.take(text.data() + at, to - at);
            at = to;
        }
        return;
    }
    // A text of such a set is its bytes' texts, already in the form.
    if (bytewise()) {
        decodeInSlicesAsIs(data, length, sink);
        return;
    }
    SearchFormSink form(sink);
    decodeInSlicesAsIs(data, length, form);
    form.finish();
}

void TextDecoder::decodeInSlicesAsIs(const unsigned char *data, std::size_t length, Utf8Sink &sink) {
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
