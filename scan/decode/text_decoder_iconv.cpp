// Decoding with iconv (glibc's, or the one a POSIX system provides).
#include "decode/charset_names.h"
#include "decode/text_decoder.h"
#include "decode/unicode_form.h"
#include "utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace scan {

struct TextDecoder::Converter {
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    std::string openName;  // the name iconv opened
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

namespace {

bool namesUtf8(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name == "utf-8" || name == "utf8";
}

// Converts all of `data` through `cd`, appending to `out`, and leaves the
// converter in its initial state.
void convert(iconv_t cd, const unsigned char *data, std::size_t length, std::string &out) {
    char *in = const_cast<char *>(reinterpret_cast<const char *>(data));
    std::size_t inLeft = length;
    std::size_t used = out.size();
    // Four output bytes per input byte cover every set in practice; E2BIG
    // grows the room for the rest.
    const std::size_t step = length * 4 + 16;
    auto room = [&](std::size_t count) {
        if (out.size() - used < count) out.resize(out.size() + count + step);
    };
    room(step);
    while (inLeft > 0) {
        char *at = &out[used];
        std::size_t outLeft = out.size() - used;
        const std::size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
        used = static_cast<std::size_t>(at - out.data());
        if (result != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            room(out.size() - used + 64);
            continue;
        }
        // EILSEQ: an invalid sequence, skipped one byte at a time; EINVAL: a
        // sequence cut short by the end of the text.
        room(3);
        out.replace(used, 3, kReplacement);
        used += 3;
        if (errno != EILSEQ) break;
        ++in;
        --inLeft;
    }
    // The closing shift sequence of a stateful set, then the initial state.
    for (;;) {
        room(16);
        char *at = &out[used];
        std::size_t outLeft = out.size() - used;
        const std::size_t result = iconv(cd, nullptr, nullptr, &at, &outLeft);
        used = static_cast<std::size_t>(at - out.data());
        if (result != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        room(out.size() - used + 64);
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.resize(used);
}

// A set that does not keep even ASCII letters may carry state from one
// text to the next that a reset leaves (glibc's UTF-16 keeps the byte order
// of the last mark it saw): each text gets a converter of its own.
void renew(TextDecoder::Converter &converter, const std::string &name) {
    const iconv_t fresh = iconv_open("UTF-8", name.c_str());
    if (fresh != reinterpret_cast<iconv_t>(-1)) {
        iconv_close(converter.cd);
        converter.cd = fresh;
    }
}

}  // namespace

// What one byte alone gives: a character (its UTF-8 in `out`), an invalid
// byte, or the start of a longer sequence (or a shift), which rules out a
// table of bytes.
enum class Probe { Character, Invalid, Longer };

Probe probe(iconv_t cd, const unsigned char *bytes, std::size_t count, std::string &out) {
    char *in = const_cast<char *>(reinterpret_cast<const char *>(bytes));
    std::size_t inLeft = count;
    char buffer[32];
    char *at = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
    const int error = errno;
    // The flush leaves the initial state; only one that fails needs a reset.
    const std::size_t flushed = iconv(cd, nullptr, nullptr, &at, &outLeft);
    if (flushed == static_cast<std::size_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(buffer, static_cast<std::size_t>(at - buffer));
    if (result == static_cast<std::size_t>(-1)) return error == EILSEQ ? Probe::Invalid : Probe::Longer;
    return flushed == static_cast<std::size_t>(-1) ? Probe::Longer : Probe::Character;
}

TextDecoder::TextDecoder() : name_("UTF-8"), converter_(std::make_unique<Converter>()) {}
TextDecoder::~TextDecoder() = default;

bool TextDecoder::open(const std::string &name) {
    const CharsetName *known = findCharset(name);
    if (namesUtf8(name) || (known != nullptr && known->shown == "UTF-16")) {
        opened(name);
        utf8_ = true;
        asciiCompatible_ = true;
        lettersKept_ = true;
        table_ = nullptr;
        tableNeedsNfc_ = false;
        return true;
    }
    std::string openName = known != nullptr ? std::string(known->iconv) : name;
    iconv_t cd = iconv_open("UTF-8", openName.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1) && openName != name) {
        openName = name;
        cd = iconv_open("UTF-8", openName.c_str());
    }
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    auto converter = std::make_unique<Converter>();
    converter->cd = cd;
    converter->openName = openName;
    unsigned char ascii[0x80];
    for (unsigned i = 0; i < 0x80; ++i) ascii[i] = static_cast<unsigned char>(i);
    std::string check;
    convert(cd, ascii, sizeof ascii, check);
    asciiCompatible_ =
        check.size() == sizeof ascii && std::equal(check.begin(), check.end(), ascii,
                                                   [](char a, unsigned char b) {
                                                       return static_cast<unsigned char>(a) == b;
                                                   });
    for (std::string_view shift : kShiftProbes) {
        if (!asciiCompatible_) break;
        check.clear();
        convert(cd, reinterpret_cast<const unsigned char *>(shift.data()), shift.size(), check);
        asciiCompatible_ = check == shift;
    }
    constexpr char kLetters[] = "AZaz09 \n";
    check.clear();
    convert(cd, reinterpret_cast<const unsigned char *>(kLetters), sizeof kLetters - 1, check);
    lettersKept_ = check == kLetters;
    // A table when every byte alone is one character (or invalid), and two
    // in a row give just those two: no state carries from byte to byte.
    auto table = std::make_unique<ByteTable>();
    bool single = asciiCompatible_;
    std::string one;
    std::string two;
    // ASCII reads as itself in such a set (asciiCompatible_, tested on all
    // of it at once and on the shifts of the stateful sets): only the bytes
    // above it are probed.
    for (unsigned value = 0; value < 0x80 && single; ++value) {
        table->bytes[value][0] = static_cast<char>(value);
        table->length[value] = 1;
    }
    for (unsigned value = 0x80; value < 256 && single; ++value) {
        const unsigned char pair[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value)};
        const Probe alone = probe(cd, pair, 1, one);
        if (alone == Probe::Invalid) one = kReplacement;
        single = alone != Probe::Longer && one.size() <= 4 && utf8SequenceLength(
            reinterpret_cast<const unsigned char *>(one.data()), one.size()) == one.size();
        if (single && alone == Probe::Character)
            single = probe(cd, pair, 2, two) == Probe::Character && two == one + one;
        if (single) {
            std::copy(one.begin(), one.end(), table->bytes[value]);
            table->length[value] = static_cast<unsigned char>(one.size());
        }
    }
    table_ = single ? std::move(table) : nullptr;
    tableNeedsNfc_ = false;
    for (unsigned value = 0x80; value < 256 && table_ != nullptr && !tableNeedsNfc_; ++value) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(table_->bytes[value]);
        const unsigned length = table_->length[value];
        char32_t code = length == 1 ? bytes[0] : bytes[0] & (0x3Fu >> (length - 1));
        for (unsigned i = 1; i < length; ++i) code = code << 6 | (bytes[i] & 0x3Fu);
        // A byte-order mark would be dropped at a text's start.
        tableNeedsNfc_ = mayChangeInNfc(code) || code == 0xFEFF;
    }
    converter_ = std::move(converter);
    opened(name);
    utf8_ = false;
    return true;
}

void TextDecoder::decodeInSet(const unsigned char *data, std::size_t length, std::string &out) {
    if (table_ != nullptr) {
        const std::size_t start = out.size();
        out.resize(start + 4 * length);
        char *at = &out[start];
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char c = data[i];
            const unsigned char count = table_->length[c];
            std::memcpy(at, table_->bytes[c], 4);
            at += count;
        }
        out.resize(static_cast<std::size_t>(at - out.data()));
        return;
    }
    if (!lettersKept_) renew(*converter_, converter_->openName);
    convert(converter_->cd, data, length, out);
}

void TextDecoder::convertInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink) {
    if (!lettersKept_) renew(*converter_, converter_->openName);
    const iconv_t cd = converter_->cd;
    char piece[kPieceBytes];
    char *at = piece;
    std::size_t outLeft = sizeof piece;
    auto handOn = [&] {
        if (at != piece) sink.take(piece, static_cast<std::size_t>(at - piece));
        at = piece;
        outLeft = sizeof piece;
    };
    auto replace = [&] {
        if (outLeft < 3) handOn();
        std::memcpy(at, kReplacement, 3);
        at += 3;
        outLeft -= 3;
    };
    char *in = const_cast<char *>(reinterpret_cast<const char *>(data));
    const char *const end = in + length;
    std::size_t sliceMost = kSliceBytes;
    while (in != end) {
        const char *const sliceStart = in;
        const std::size_t sliceBefore = sliceMost;
        const auto rest = static_cast<std::size_t>(end - in);
        std::size_t inLeft = std::min(rest, sliceMost);
        const bool lastSlice = inLeft == rest;
        for (;;) {
            const std::size_t result = iconv(cd, &in, &inLeft, &at, &outLeft);
            const int error = errno;
            if (result != static_cast<std::size_t>(-1)) break;
            if (error == E2BIG) {
                handOn();
                continue;
            }
            // A sequence cut by the slice's end: the next slice starts with
            // it (one that fills a whole slice widens the slice).
            if (error == EINVAL && !lastSlice) {
                if (in == sliceStart) sliceMost *= 2;
                break;
            }
            // As convert(): EILSEQ skips one byte; a sequence cut short by
            // the end of the text ends it.
            replace();
            if (error != EILSEQ) {
                in = const_cast<char *>(end);
                break;
            }
            ++in;
            --inLeft;
        }
        // Each pass takes bytes or widens the slice. One that did neither
        // would come again for ever: the text ends there, as at a cut
        // sequence, so that no input (and no slip in the carry above) can
        // make the decoder hang.
        if (in == sliceStart && sliceMost == sliceBefore) {
            replace();
            in = const_cast<char *>(end);
        }
    }
    // The closing shift sequence of a stateful set, then the initial state.
    for (;;) {
        const std::size_t result = iconv(cd, nullptr, nullptr, &at, &outLeft);
        if (result != static_cast<std::size_t>(-1) || errno != E2BIG) break;
        handOn();
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    handOn();
}

}  // namespace scan
