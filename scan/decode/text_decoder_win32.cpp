// Decoding with the Win32 code-page functions. A name is found in a short
// table of common spellings, or as cpNNN / windows-NNN / ibmNNN / a bare
// number; the code page must be installed.
#include "decode/charset_names.h"
#include "decode/text_decoder.h"
#include "utf8.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace scan {

struct TextDecoder::Converter {
    UINT codePage = CP_UTF8;
    UINT maxCharSize = 4;  // the most bytes of one character, from GetCPInfo
    // ISO-2022-JP where the system lacks its code page (wine): its texts
    // are put into EUC-JP, the same characters, and decoded in that.
    bool viaEucJp = false;
};

namespace {

struct NamedPage {
    std::string_view name;
    UINT codePage;
};

constexpr NamedPage kNames[] = {
    {"utf-8", CP_UTF8},        {"utf8", CP_UTF8},          {"latin1", 28591},
    {"latin-1", 28591},        {"iso-8859-1", 28591},      {"iso8859-1", 28591},
    {"l1", 28591},             {"ascii", 20127},           {"us-ascii", 20127},
    {"shift_jis", 932},        {"shift-jis", 932},         {"sjis", 932},
    {"euc-jp", 20932},         {"euc-kr", 949},            {"gbk", 936},
    {"gb2312", 936},           {"gb18030", 54936},         {"big5", 950},
    {"koi8-r", 20866},         {"koi8-u", 21866},          {"mac", 10000},
    {"macintosh", 10000},
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The number after `prefix`, or 0.
UINT numberAfter(const std::string &name, std::string_view prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string digits = name.substr(prefix.size());
    if (!std::all_of(digits.begin(), digits.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }) ||
        digits.size() > 5)
        return 0;
    return static_cast<UINT>(std::strtoul(digits.c_str(), nullptr, 10));
}

UINT codePageOf(const std::string &spelled) {
    if (const CharsetName *known = findCharset(spelled)) return known->codePage;
    const std::string name = lower(spelled);
    for (const NamedPage &entry : kNames)
        if (entry.name == name) return entry.codePage;
    if (const UINT part = numberAfter(name, "iso-8859-"); part >= 2 && part <= 16)
        return 28590 + part;
    for (std::string_view prefix : {"cp", "windows-", "ibm", ""})
        if (const UINT page = numberAfter(name, prefix)) return page;
    return 0;
}

void appendWide(const wchar_t *wide, int wideLength, std::string &out) {
    const int utf8Length = WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(utf8Length));
    WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, &out[start], utf8Length, nullptr, nullptr);
}

// Pages that take no MB_ERR_INVALID_CHARS (the stateful ones, UTF-7).
bool takesStrictFlag(UINT page) {
    return !(page >= 50220 && page <= 50229) && page != 52936 && page != 65000 &&
           !(page >= 57002 && page <= 57011) && page != 42;
}

// Appends `length` bytes in `page`, decoded, to `out`. An invalid sequence
// becomes U+FFFD, as in iconv's decoding (Windows itself puts a page's
// default character, '?', in for one in some pages): where the text is not
// valid whole, it is decoded a character at a time, the shortest sequence
// that decodes taken, up to `maxCharSize` bytes.
void appendConverted(UINT page, UINT maxCharSize, const char *in, std::size_t length, std::string &out) {
    const int inLength = static_cast<int>(std::min<std::size_t>(length, 0x7FFFFFFF));
    const DWORD flags = takesStrictFlag(page) ? MB_ERR_INVALID_CHARS : 0;
    const int wideLength = MultiByteToWideChar(page, flags, in, inLength, nullptr, 0);
    if (wideLength > 0) {
        std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
        MultiByteToWideChar(page, flags, in, inLength, &wide[0], wideLength);
        appendWide(wide.data(), wideLength, out);
        return;
    }
    if (flags == 0) {
        out += kReplacement;
        return;
    }
    wchar_t wide[4];
    for (int at = 0; at < inLength;) {
        int step = 0;
        int written = 0;
        for (int size = 1; size <= static_cast<int>(maxCharSize) && at + size <= inLength; ++size) {
            written = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, in + at, size, wide, 4);
            if (written > 0) {
                step = size;
                break;
            }
        }
        if (step == 0) {
            out += kReplacement;
            ++at;
            continue;
        }
        appendWide(wide, written, out);
        at += step;
    }
}

constexpr UINT kGb18030 = 54936;
constexpr UINT kEucJp = 20932;

// ISO-2022-JP's bytes as EUC-JP's: JIS X 0208 after ESC $ B or ESC $ @ (a
// pair of bytes 0x21-0x7E, each with its high bit set), half-width kana
// after ESC ( I (0x8E before each), ASCII or JIS-Roman after ESC ( B or
// ESC ( J. A pair cut short becomes a byte EUC-JP has not (U+FFFD).
std::string eucJpOf(const char *in, std::size_t length) {
    enum class Mode { Ascii, Jis, Kana } mode = Mode::Ascii;
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c == 0x1B && i + 2 < length) {
            const char first = in[i + 1];
            const char second = in[i + 2];
            if (first == '$' && (second == 'B' || second == '@')) mode = Mode::Jis;
            else if (first == '(' && (second == 'B' || second == 'J')) mode = Mode::Ascii;
            else if (first == '(' && second == 'I') mode = Mode::Kana;
            else {
                out += static_cast<char>(c);
                continue;
            }
            i += 2;
            continue;
        }
        if (mode == Mode::Jis && c >= 0x21 && c <= 0x7E) {
            const auto next = i + 1 < length ? static_cast<unsigned char>(in[i + 1]) : 0;
            if (next >= 0x21 && next <= 0x7E) {
                out += static_cast<char>(c | 0x80);
                out += static_cast<char>(next | 0x80);
                ++i;
            } else {
                out += '\xFF';
            }
            continue;
        }
        if (mode == Mode::Kana && c >= 0x21 && c <= 0x5F) {
            out += '\x8E';
            out += static_cast<char>(c | 0x80);
            continue;
        }
        out += static_cast<char>(c);
    }
    return out;
}

// appendConverted() through the converter's page, or EUC-JP's.
void appendIn(const TextDecoder::Converter &converter, const char *in, std::size_t length, std::string &out) {
    if (!converter.viaEucJp) {
        appendConverted(converter.codePage, converter.maxCharSize, in, length, out);
        return;
    }
    const std::string euc = eucJpOf(in, length);
    appendConverted(kEucJp, 3, euc.data(), euc.size(), out);
}

// Pages whose characters are told apart without state, and in which no byte
// below 0x30 (controls, space, digits excepted, punctuation) is part of a
// longer character: double-byte pages (Shift-JIS, GBK, Big5, UHC), GB18030
// (whose digits may be its second and fourth bytes) and EUC-JP.
bool stateless(const TextDecoder::Converter &converter) {
    return converter.maxCharSize <= 2 || converter.codePage == kGb18030 ||
           converter.codePage == 20932 || converter.codePage == 51932;
}

// Where a slice of `data` from `from` may end, at most at `to`, so that no
// character is cut; `from` when it cannot be told.
std::size_t cutBefore(const TextDecoder::Converter &converter, const unsigned char *data,
                      std::size_t from, std::size_t to) {
    if (converter.maxCharSize == 1) return to;
    for (std::size_t at = to; at > from; --at)
        if (data[at - 1] < 0x30) return at;
    // No such byte: the characters are counted from the slice's start, a
    // character boundary.
    std::size_t at = from;
    if (converter.maxCharSize == 2) {
        while (at < to) {
            const std::size_t step = IsDBCSLeadByteEx(converter.codePage, data[at]) ? 2 : 1;
            if (to - at < step) break;
            at += step;
        }
    } else if (converter.codePage == kGb18030) {
        while (at < to) {
            // A lead byte, then a digit for four bytes, else one more.
            std::size_t step = 1;
            if (data[at] >= 0x81 && data[at] <= 0xFE) {
                if (to - at < 2) break;
                step = data[at + 1] >= 0x30 && data[at + 1] <= 0x39 ? 4 : 2;
            }
            if (to - at < step) break;
            at += step;
        }
    }
    return at;
}

}  // namespace

TextDecoder::TextDecoder() : name_("UTF-8"), converter_(std::make_unique<Converter>()) {}
TextDecoder::~TextDecoder() = default;

bool TextDecoder::open(const std::string &name) {
    UINT page = codePageOf(name);
    if (page == 1200) page = CP_UTF8;  // UTF-16 by its byte-order mark, decoded here
    // GB18030 where the system has it, else GBK, which it extends.
    if (page == kGb18030 && IsValidCodePage(page) == 0) page = 936;
    const bool viaEucJp = page >= 50220 && page <= 50222 && IsValidCodePage(page) == 0 && IsValidCodePage(kEucJp) != 0;
    if (viaEucJp) page = kEucJp;
    if (page == 0 || (page != CP_UTF8 && IsValidCodePage(page) == 0)) return false;
    converter_->codePage = page;
    converter_->viaEucJp = viaEucJp;
    opened(name);
    utf8_ = page == CP_UTF8;
    if (utf8_ && !utf16Bom_) name_ = "UTF-8";
    // Every Windows code page that this table reaches keeps ASCII in place
    // except the EBCDIC ones, which a bare number could still name.
    asciiCompatible_ = true;
    if (!utf8_) {
        char letter = 'A';
        wchar_t wide = 0;
        asciiCompatible_ = MultiByteToWideChar(page, 0, &letter, 1, &wide, 1) == 1 && wide == L'A';
    }
    lettersKept_ = asciiCompatible_;
    for (std::string_view shift : kShiftProbes) {
        if (!asciiCompatible_ || utf8_) break;
        std::string check;
        appendIn(*converter_, shift.data(), shift.size(), check);
        asciiCompatible_ = check == shift;
    }
    CPINFO info{};
    converter_->maxCharSize = !utf8_ && GetCPInfo(page, &info) != 0 ? info.MaxCharSize : 4;
    return true;
}

void TextDecoder::decodeInSet(const unsigned char *data, std::size_t length, std::string &out) {
    // An empty text in a set that moves ASCII (EBCDIC) is still empty.
    if (length == 0) return;
    appendIn(*converter_, reinterpret_cast<const char *>(data), length, out);
}

void TextDecoder::convertInSlices(const unsigned char *data, std::size_t length, Utf8Sink &sink) {
    // Each slice is converted on its own, so that it must end where a
    // character does; a page whose characters cannot be told apart there (a
    // stateful one: ISO-2022, UTF-7, HZ) is converted whole.
    const Converter &converter = *converter_;
    std::string piece;
    std::size_t from = 0;
    while (from < length) {
        std::size_t to = length;
        if (stateless(converter) && !converter.viaEucJp && length - from > kSliceBytes) {
            to = cutBefore(converter, data, from, from + kSliceBytes);
            if (to == from) to = length;
        }
        piece.clear();
        appendIn(converter, reinterpret_cast<const char *>(data) + from, to - from, piece);
        sink.take(piece.data(), piece.size());
        from = to;
    }
}

}  // namespace scan
