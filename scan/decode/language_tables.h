// The tables that make_language_tables.py generates (language_tables.cpp):
// each language's alphabet and the cost of each letter after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace scan {

// A letter of an alphabet, or its capital: `index` is its row and column in
// the language's costs (0 is a word's start or end).
struct AlphabetLetter {
    char32_t code;
    std::uint8_t index;
    bool capital;
};

struct LanguageTable {
    std::string_view name;                 // the language's code: "fr", "ru", ...
    const AlphabetLetter *letters;         // sorted by code point
    std::size_t letterCount;
    std::size_t size;                      // rows and columns of `costs`
    // costs[row * size + column] - 0x60: the cost, in half bits, of the
    // letter (or word's end) `column` after the letter (or word's start) `row`.
    const char *costs;
    // The language's frequent words with a letter above ASCII, each as its
    // letters' indices, 8 bits a letter, the first highest: sorted (none
    // for a language without such a list).
    const std::uint64_t *frequent;
    std::size_t frequentCount;
};

extern const LanguageTable kLanguageTables[];
extern const std::size_t kLanguageTableCount;

struct CharacterList {
    const char16_t *codes;  // sorted
    std::size_t count;
};

// The characters that each CJK language's own standard puts first.
extern const CharacterList kGbFirstLevelList;   // GB 2312, level 1: simplified Chinese
extern const CharacterList kBig5FrequentList;   // Big5's frequent block: traditional Chinese
extern const CharacterList kJisFirstLevelList;  // JIS X 0208, level 1: Japanese kanji
extern const CharacterList kKsHangulList;       // KS X 1001's Hangul: Korean

struct CharacterCost {
    char16_t code;
    std::uint8_t cost;  // half bits
};
struct CharacterCosts {
    const CharacterCost *entries;  // sorted by code
    std::size_t count;
};
// Korean's Hangul syllables, each with its cost.
extern const CharacterCosts kKoreanSyllableCosts;

}  // namespace scan
