#include "decode/unicode_form.h"

namespace scan {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Range {
    char32_t first, last;
};
// Characters whose canonical combining class is not 0, and those that NFC
// maps to others or composes with the one before (NFC_Quick_Check No or
// Maybe), in the scripts of the sets that MIDI files are written in; past
// those, whole blocks are taken, which costs only a call to the normalizer.
constexpr Range kChanging[] = {
    {0x0300, 0x036F}, {0x0374, 0x0374}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x0483, 0x0489},
    {0x0591, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED},
    {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07EB, 0x07F3}, {0x0816, 0x082D}, {0x0859, 0x085B},
    {0x08D3, 0x0DFF}, {0x0E38, 0x0E3A}, {0x0E48, 0x0E4B}, {0x0EB8, 0x0EBA}, {0x0EC8, 0x0ECB},
    {0x0F00, 0x0FFF}, {0x1000, 0x11FF}, {0x135D, 0x135F}, {0x1714, 0x1714}, {0x1734, 0x1734},
    {0x17D2, 0x17DD}, {0x18A9, 0x18A9}, {0x1939, 0x193B}, {0x1A17, 0x1A18}, {0x1A60, 0x1A7F},
    {0x1AB0, 0x1AFF}, {0x1B00, 0x1B7F}, {0x1BAA, 0x1BAB}, {0x1BE6, 0x1BF3}, {0x1C37, 0x1C37},
    {0x1CD0, 0x1CF9}, {0x1DC0, 0x1DFF}, {0x1F00, 0x1FFF}, {0x2000, 0x2001}, {0x20D0, 0x20F0},
    {0x2126, 0x212B}, {0x2329, 0x232A}, {0x2ADC, 0x2ADC}, {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F},
    {0x2DE0, 0x2DFF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xA66F, 0xA67D}, {0xA69E, 0xA6F1},
    {0xA700, 0xABFF}, {0xF900, 0xFAFF}, {0xFB1D, 0xFB4F}, {0xFE20, 0xFE2F},
    {0x10000, 0x10FFFF},
};

}  // namespace

bool mayChangeInNfc(char32_t code) {
    if (code < 0x300) return false;
    for (const Range &range : kChanging)
        if (code >= range.first && code <= range.last) return true;
    return false;
}

bool needsSearchForm(std::string_view text) {
    if (text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0) return true;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    for (; p < end; ++p) {
        if (*p < 0xCC) continue;
        // A lead byte from U+0300 on: the character, whole.
        const unsigned char lead = *p;
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (static_cast<std::size_t>(end - p) < length) return true;
        char32_t code = lead & (0x3Fu >> (length - 1));
        for (std::size_t i = 1; i < length; ++i) code = code << 6 | (p[i] & 0x3Fu);
        if (mayChangeInNfc(code)) return true;
        p += length - 1;
    }
    return false;
}

void toSearchForm(std::string &text, std::size_t from) {
    if (!needsSearchForm(std::string_view(text).substr(from))) return;
    if (text.compare(from, kByteOrderMark.size(), kByteOrderMark) == 0) text.erase(from, kByteOrderMark.size());
    toNfc(text, from);
}

}  // namespace scan
