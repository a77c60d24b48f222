// Texts in the form people search them: Unicode's NFC (a letter and its
// accents as one character where Unicode has one: what a keyboard types and
// a database compares), with no byte-order mark at the start.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scan {

// False when valid UTF-8 `text` is in that form already: no leading U+FEFF,
// and no character that NFC could change (a combining mark, a compatibility
// ideograph, ...). Most texts are told at a glance: no byte above 0xCB, no
// character from U+0300 on.
bool needsSearchForm(std::string_view text);
// Puts the valid UTF-8 in `text` from `from` on in that form.
void toSearchForm(std::string &text, std::size_t from = 0);
// NFC of valid UTF-8, in place: the platform's normalizer (utf8proc, or
// Windows' NormalizeString).
void toNfc(std::string &text, std::size_t from);
// A character that NFC could change or that could change with the one
// before it: the byte tables of a set that writes one (windows-1258's
// combining accents, Thai vowel marks) are decoded through the normalizer.
bool mayChangeInNfc(char32_t code);

}  // namespace scan
