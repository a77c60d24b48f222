// The character sets by name: each set that midiscan names has one spelling
// (IANA's preferred name, or the name IANA registers for the set it extends),
// whatever the user typed, and the name that opens it in iconv or Windows.
#pragma once

#include <string>
#include <string_view>

namespace scan {

struct CharsetName {
    std::string_view shown;     // in `encoding` and --summary
    std::string_view iconv;     // what iconv opens
    unsigned codePage;          // what Windows opens (0: none)
    std::string_view aliases;   // spellings, lowercased, without - _ . or space, comma-separated
};

// The set that `name` spells (any case; -, _, . and space ignored), or null.
const CharsetName *findCharset(std::string_view name);
// How midiscan spells the set `name`: the table's name, else `name` in
// capitals (as iconv lists its sets).
std::string shownCharsetName(std::string_view name);

}  // namespace scan
