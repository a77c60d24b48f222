// Text bytes to UTF-8 in one character set: iconv on POSIX systems, the
// Win32 code-page functions on Windows.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace scan {

// Where TextDecoder::decodeInSlices() hands the UTF-8 it makes.
class Utf8Sink {
public:
    // `length` bytes of UTF-8 that end on a character boundary.
    virtual void take(const char *utf8, std::size_t length) = 0;

protected:
    ~Utf8Sink() = default;
};

// Seven-bit texts that a stateful set (ISO-2022-JP, ISO-2022-KR, HZ, UTF-7)
// reads as other characters. Only in a set that reads each of them as itself
// does a text of ASCII bytes read as itself.
inline constexpr std::string_view kShiftProbes[] = {
    "\x1b$BF|\x1b(B", "\x1b$)C\x0e" "F|\x0f", "~{F|~}", "+AGE-"};

class TextDecoder {
public:
    TextDecoder();
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Switches to the character set `name` (any spelling the system's
    // converter knows). Returns false, and keeps the set it had, when the
    // system does not know the name. UTF-16 is read as people write it in
    // MIDI files: a text that starts with a byte-order mark in that byte
    // order, any other as UTF-8 (ASCII, mostly); UTF-16LE and UTF-16BE read
    // every text in theirs.
    bool open(const std::string &name);
    // The set's name, spelled one way whatever the spelling opened
    // (charset_names.h): "windows-1252", "Shift_JIS", "UTF-8".
    const std::string &name() const { return name_; }

    // Appends the bytes, decoded, to `out` as UTF-8, in the form people
    // search (unicode_form.h: NFC, no byte-order mark at the start). A byte
    // sequence that is invalid in the set, or cut short at the end, becomes
    // U+FFFD.
    void decode(const unsigned char *data, std::size_t length, std::string &out);
    // The decoded text: the bytes themselves where decoding leaves them as
    // they are (ASCII, valid UTF-8 in UTF-8), else decoded into `scratch`.
    std::string_view view(const unsigned char *data, std::size_t length, std::string &scratch);
    // As decode(), for a text of any length in a fixed amount of memory: the
    // text is decoded a slice of kSliceBytes at a time, and its UTF-8 goes to
    // `sink` in pieces of a bounded size, each ending on a character boundary.
    // A multi-byte sequence that the end of a slice cuts is carried into the
    // next slice, and a stateful set keeps its state from slice to slice, so
    // that the pieces joined are what decode() appends.
    void decodeInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink);
    static constexpr std::size_t kSliceBytes = 1 << 12;
    // The most bytes of one piece that the decoder fills itself.
    static constexpr std::size_t kPieceBytes = 1 << 14;

    // ASCII letters, digits, space and line end decode to themselves: so in
    // Shift-JIS (whose 0x5C is a yen sign), not in UTF-16 or EBCDIC.
    bool keepsAsciiLetters() const { return lettersKept_; }
    // A text of bytes below 0x80 reads as itself: not in a stateful set, nor
    // in one that moves ASCII.
    bool keepsAscii() const { return asciiCompatible_; }
    // A set of one byte per character with no state (latin1, cp1251, ...),
    // none of which NFC changes nor is a byte-order mark: then byteText(c)
    // is what byte `c` alone decodes to (U+FFFD when invalid), and a text is
    // its bytes' texts.
    bool bytewise() const { return table_ != nullptr && !tableNeedsNfc_; }
    std::string_view byteText(unsigned char c) const {
        return {table_->bytes[c], table_->length[c]};
    }

    struct Converter;  // the platform's conversion state

private:
    // decode() past the paths shared by every platform: a set other than
    // UTF-8, and a text with a byte above 0x7F (or a set that moves ASCII).
    void decodeInSet(const unsigned char *data, std::size_t length, std::string &out);
    // decodeInSlices() for a set that the platform's converter decodes.
    void convertInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink);
    // decodeInSlices() before the search form (see the .cpp).
    void decodeInSlicesAsIs(const unsigned char *data, std::size_t length, Utf8Sink &sink);
    // A text of UTF-16 that starts with a byte-order mark.
    static bool startsUtf16(const unsigned char *data, std::size_t length);
    static void decodeUtf16(const unsigned char *data, std::size_t length, std::string &out);
    // The name shown and the flags that open() sets alike on every platform.
    void opened(const std::string &name);

    std::string name_;
    bool utf8_ = true;
    // Bytes 0x00-0x7F stand for themselves (checked when the set is opened),
    // so that an ASCII text needs no conversion at all.
    bool asciiCompatible_ = true;
    bool lettersKept_ = true;
    bool utf16Bom_ = false;      // UTF-16 as open() tells
    bool tableNeedsNfc_ = false; // a byte of the table decodes to a character NFC may change, or U+FEFF
    std::unique_ptr<Converter> converter_;
    // For a set of one byte per character (latin1, cp1251, koi8-r, ...):
    // each byte's UTF-8 form, found once, so that decoding needs no calls.
    struct ByteTable {
        char bytes[256][4];
        unsigned char length[256];
    };
    std::unique_ptr<ByteTable> table_;
};

}  // namespace scan
