// Decoding with the Win32 code-page functions. A name is found in a short
// table of common spellings, or as cpNNN / windows-NNN / ibmNNN / a bare
// number; the code page must be installed.
#include "text_decoder.h"
#include "utf8.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace scan {

struct TextDecoder::Converter {
    UINT codePage = CP_UTF8;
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
    const std::string name = lower(spelled);
    for (const NamedPage &entry : kNames)
        if (entry.name == name) return entry.codePage;
    if (const UINT part = numberAfter(name, "iso-8859-"); part >= 2 && part <= 16)
        return 28590 + part;
    for (std::string_view prefix : {"cp", "windows-", "ibm", ""})
        if (const UINT page = numberAfter(name, prefix)) return page;
    return 0;
}

}  // namespace

TextDecoder::TextDecoder() : name_("UTF-8"), converter_(std::make_unique<Converter>()) {}
TextDecoder::~TextDecoder() = default;

bool TextDecoder::open(const std::string &name) {
    const UINT page = codePageOf(name);
    if (page == 0 || (page != CP_UTF8 && IsValidCodePage(page) == 0)) return false;
    converter_->codePage = page;
    utf8_ = page == CP_UTF8;
    name_ = utf8_ ? "UTF-8" : name;
    // Every Windows code page that this table reaches keeps ASCII in place
    // except the EBCDIC ones, which a bare number could still name.
    asciiCompatible_ = true;
    if (!utf8_) {
        char letter = 'A';
        wchar_t wide = 0;
        asciiCompatible_ = MultiByteToWideChar(page, 0, &letter, 1, &wide, 1) == 1 && wide == L'A';
    }
    lettersKept_ = asciiCompatible_;
    return true;
}

void TextDecoder::decodeInSet(const unsigned char *data, std::size_t length, std::string &out) {
    // An empty text in a set that moves ASCII (EBCDIC) is still empty.
    if (length == 0) return;
    // Windows puts its own replacement in for an invalid sequence: U+FFFD
    // for most pages, a page's default character for some.
    const char *in = reinterpret_cast<const char *>(data);
    const int inLength = static_cast<int>(std::min<std::size_t>(length, 0x7FFFFFFF));
    const int wideLength = MultiByteToWideChar(converter_->codePage, 0, in, inLength, nullptr, 0);
    if (wideLength <= 0) {
        out += kReplacement;
        return;
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    MultiByteToWideChar(converter_->codePage, 0, in, inLength, &wide[0], wideLength);
    const int utf8Length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(utf8Length));
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, &out[start], utf8Length, nullptr,
                        nullptr);
}

}  // namespace scan
