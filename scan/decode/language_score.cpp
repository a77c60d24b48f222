#include "decode/language_score.h"
#include "decode/language_tables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace scan {

namespace {

// What a character is, apart from any language's alphabet.
enum class Kind : std::uint8_t { Ascii, Letter, Cjk, Mark, Sign, Space, Symbol, Bad };

// The classes of CJK characters that the CJK models price.
enum class CjkClass : std::uint8_t { None, Hiragana, Katakana, HalfWidthKana, Han, Hangul, Jamo, Punctuation };

bool inList(const CharacterList &list, char32_t code) {
    return code <= 0xFFFF && std::binary_search(list.codes, list.codes + list.count, static_cast<char16_t>(code));
}

CjkClass cjkClass(char32_t code) {
    if (code >= 0x3041 && code <= 0x309F) return CjkClass::Hiragana;
    if (code >= 0x30A0 && code <= 0x30FF) return code == 0x30FB ? CjkClass::Punctuation : CjkClass::Katakana;
    if (code >= 0xFF66 && code <= 0xFF9F) return CjkClass::HalfWidthKana;
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
        (code >= 0xF900 && code <= 0xFAFF))
        return CjkClass::Han;
    if (code >= 0xAC00 && code <= 0xD7A3) return CjkClass::Hangul;
    if ((code >= 0x3130 && code <= 0x318F) || (code >= 0x1100 && code <= 0x11FF)) return CjkClass::Jamo;
    if ((code >= 0x3000 && code <= 0x303F) || (code >= 0xFF01 && code <= 0xFF65) ||
        (code >= 0x3100 && code <= 0x312F) || (code >= 0x3200 && code <= 0x33FF))
        return CjkClass::Punctuation;
    return CjkClass::None;
}

Kind kindOf(char32_t code) {
    if (code < 0x80) return Kind::Ascii;
    if (code < 0xA0) return Kind::Bad;  // C1 controls
    if (code == 0xA0 || (code >= 0x2000 && code <= 0x200F)) return Kind::Space;
    switch (code) {
    case 0xA1: case 0xA3: case 0xA7: case 0xA9: case 0xAB: case 0xAE: case 0xB0: case 0xB1:
    case 0xB4: case 0xB7: case 0xBB: case 0xBF: case 0x2013: case 0x2014: case 0x2018:
    case 0x2019: case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2022: case 0x2026:
    case 0x20AC: case 0x2116: case 0x2122:
        return Kind::Sign;
    default: break;
    }
    if (code < 0xC0 || code == 0xD7 || code == 0xF7) return Kind::Symbol;
    if (code < 0x250) return code == 0x192 ? Kind::Symbol : Kind::Letter;  // but the florin sign
    if (code < 0x300) return Kind::Symbol;  // spacing accents
    if (code < 0x370) return Kind::Mark;
    if (code < 0x3FF) return (code >= 0x386 && code != 0x387 && code <= 0x3CE) ? Kind::Letter : Kind::Symbol;
    if (code < 0x482) return Kind::Letter;
    if (code < 0x48A) return Kind::Mark;
    if (code < 0x530) return Kind::Letter;
    if (code >= 0x591 && code <= 0x5C7) return Kind::Mark;  // Hebrew points
    if (code >= 0x5D0 && code <= 0x5F2) return Kind::Letter;
    if ((code >= 0x64B && code <= 0x65F) || code == 0x670) return Kind::Mark;  // Arabic vowel signs
    if ((code >= 0x620 && code <= 0x64A) || (code >= 0x671 && code <= 0x6D3)) return Kind::Letter;
    if (code >= 0xE01 && code <= 0xE4E) {  // Thai
        const bool mark = code == 0xE31 || (code >= 0xE34 && code <= 0xE3A) || (code >= 0xE47 && code <= 0xE4E);
        return mark ? Kind::Mark : code == 0xE3F ? Kind::Sign : Kind::Letter;
    }
    if (code >= 0x1E00 && code <= 0x1EFF) return Kind::Letter;  // Vietnamese among them
    if ((code >= 0xE000 && code <= 0xF8FF) || code == 0xFFFD || code >= 0xFFFE) return Kind::Bad;
    if (cjkClass(code) != CjkClass::None) return Kind::Cjk;
    if (code >= 0x2500 && code <= 0x259F) return Kind::Bad;  // box drawing: DOS and KOI8 misread
    return Kind::Symbol;
}

bool isAsciiLetter(char32_t code) { return (code | 0x20) >= 'a' && (code | 0x20) <= 'z'; }

// The code point that starts at `p` in valid UTF-8 (what a decoder writes),
// and its length.
char32_t nextCodePoint(const unsigned char *p, const unsigned char *end, std::size_t &length) {
    const unsigned char lead = p[0];
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (static_cast<std::size_t>(end - p) < length) {
        length = 1;
        return 0xFFFD;
    }
    if (length == 1) return lead;
    char32_t code = lead & (0x3Fu >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (p[i] & 0x3Fu);
    return code;
}

// A letter's entry in its table: found in a direct table for the blocks
// that the alphabets live in (Latin to Arabic, Thai, Vietnamese's Latin),
// built once per language, else by binary search.
constexpr std::size_t kDirectSlots = 0x880;

std::size_t directSlot(char32_t code) {
    if (code < 0x700) return code;
    if (code >= 0xE00 && code < 0xE80) return 0x700 + (code - 0xE00);
    if (code >= 0x1E00 && code < 0x1F00) return 0x780 + (code - 0x1E00);
    return kDirectSlots;
}

const AlphabetLetter *searchLetter(const LanguageTable &table, char32_t code) {
    const AlphabetLetter *end = table.letters + table.letterCount;
    const AlphabetLetter *at = std::lower_bound(
        table.letters, end, code, [](const AlphabetLetter &letter, char32_t c) { return letter.code < c; });
    return at != end && at->code == code ? at : nullptr;
}

// Per table, the position in its letters + 1 of each direct slot (0: none).
const std::vector<std::uint8_t> &directLetters(const LanguageTable &table) {
    static const std::vector<std::vector<std::uint8_t>> all = [] {
        std::vector<std::vector<std::uint8_t>> tables(kLanguageTableCount);
        for (std::size_t t = 0; t < kLanguageTableCount; ++t) {
            tables[t].assign(kDirectSlots, 0);
            const LanguageTable &language = kLanguageTables[t];
            for (std::size_t i = 0; i < language.letterCount && i < 255; ++i) {
                const std::size_t slot = directSlot(language.letters[i].code);
                if (slot < kDirectSlots) tables[t][slot] = static_cast<std::uint8_t>(i + 1);
            }
        }
        return tables;
    }();
    return all[static_cast<std::size_t>(&table - kLanguageTables)];
}

// A table's letters with their direct slots, looked up once per text.
struct Letters {
    const LanguageTable &table;
    const std::uint8_t *direct;
    explicit Letters(const LanguageTable &of) : table(of), direct(directLetters(of).data()) {}
    const AlphabetLetter *find(char32_t code) const {
        const std::size_t slot = directSlot(code);
        if (slot >= kDirectSlots || table.letterCount >= 255) return searchLetter(table, code);
        const std::uint8_t at = direct[slot];
        return at == 0 ? nullptr : &table.letters[at - 1];
    }
};

long pairCost(const LanguageTable &table, std::size_t row, std::size_t column) {
    return static_cast<unsigned char>(table.costs[row * table.size + column]) - 0x60;
}

const LanguageTable &english() {
    static const LanguageTable *table = [] {
        for (std::size_t i = 0; i < kLanguageTableCount; ++i)
            if (kLanguageTables[i].name == "en") return &kLanguageTables[i];
        return &kLanguageTables[0];
    }();
    return *table;
}

// Signs that stand against a letter in writing: quotes, apostrophes,
// dashes, Spanish's inverted marks. Another sign or symbol right against a
// letter ("€a", "Fl„che" aside, "╥хав") is what a misread letter looks like.
bool standsAgainstLetters(char32_t code) {
    switch (code) {
    case 0xA1: case 0xAB: case 0xB4: case 0xBB: case 0xBF: case 0x2013: case 0x2014: case 0x2018:
    case 0x2019: case 0x201A: case 0x201C: case 0x201D: case 0x201E: case 0x2026:
        return true;
    default: return false;
    }
}

// Signs that stand alone in writing, a space on each side: dashes, a
// bullet, guillemets (French spaces them), the typographic quotes, and
// the signs written before a name or a number (©, €). Another sign alone
// beside a word ("reprise … deux", "· la claire") is what a misread letter
// of a one-letter word looks like ("reprise à deux", "À la claire").
bool standsAlone(char32_t code) {
    switch (code) {
    case 0xA2: case 0xA3: case 0xA4: case 0xA5: case 0xA7: case 0xA9: case 0xAB: case 0xAE: case 0xBB:
    case 0x2013: case 0x2014: case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2022:
    case 0x2039: case 0x203A: case 0x20AC: case 0x2116: case 0x2122:
        return true;
    default: return false;
    }
}

// A word's script, for the switches of script in a line.
enum class WordScript : std::uint8_t { None, Latin, Other };

WordScript scriptOf(char32_t code) {
    return code < 0x250 || (code >= 0x1E00 && code <= 0x1EFF) ? WordScript::Latin : WordScript::Other;
}

// The state of a text as it is read: its last character.
struct Last {
    bool letter = false;
    const LanguageTable *table = nullptr;  // the letter's model (null: a foreign letter)
    std::uint8_t index = 0;
    bool small = false;
    bool odd = false;  // a sign or symbol that does not stand against letters
    bool between = false;  // a sign that stands between letters only as an apostrophe does not
    bool wordStartedSmall = false;
};

// The typographic forms of ASCII's quotes and apostrophe cost what those do.
constexpr bool typographic(char32_t code) {
    return code == 0x2018 || code == 0x2019 || code == 0x201C || code == 0x201D;
}

// An apostrophe stands between two letters ("don’t"); a quote or a dash
// only at a word's edge.
constexpr bool apostrophe(char32_t code) { return code == 0x2019 || code == 0xB4; }

// Whether a word, as its letters' indices (language_tables.h), is one of
// the language's frequent words.
bool isFrequent(const LanguageTable &table, std::uint64_t key) {
    return std::binary_search(table.frequent, table.frequent + table.frequentCount, key);
}

// The most letters of a frequent word: 8 bits each in a key.
constexpr unsigned kFrequentMostLetters = 8;

// The most letters of a name weighed in the other languages of its set.
constexpr std::size_t kNameMostLetters = 24;

// What a capitalized word's letters cost in `table`, as the loop below
// prices them: pairs, foreign letters, two alphabets, its capital.
long nameCost(const LanguageTable &table, const char32_t *codes, std::size_t count) {
    const Letters letters(table);
    long total = cost::kCapital;
    std::uint8_t previous = 0;
    bool own = true;  // the letter before (or the word's start) is the table's
    for (std::size_t i = 0; i < count; ++i) {
        const AlphabetLetter *letter = letters.find(codes[i]);
        if (letter != nullptr) {
            total += pairCost(table, own ? previous : 0, letter->index) + (own || i == 0 ? 0 : cost::kMix);
            previous = letter->index;
            own = true;
        } else {
            total += cost::kForeign + (i == 0 ? 0 : cost::kMix);
            own = false;
        }
    }
    return total + (own ? pairCost(table, previous, 0) : 0);
}

// Costs the letters of `language` (null: none, as for the CJK languages)
// and ASCII letters, which a language of another script borrows from
// English; anything else goes to `other`, which returns its cost.
//
// A capitalized word with a letter above ASCII may be a name of another
// language of the set ("Santa Lucía, però"): it costs the least of what its
// language and each of `names` make of it, kSwitch more for another's.
template <typename Other>
long lettersCost(const LanguageTable *language, std::string_view utf8, Other other,
                 const LanguageTable *const *names = nullptr, std::size_t nameCount = 0) {
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    const LanguageTable &borrowed = english();
    const Letters borrowedLetters(borrowed);
    const Letters ownLetters(language != nullptr ? *language : borrowed);
    long total = 0;
    Last last;
    WordScript line = WordScript::None;
    // A word of ASCII letters alone costs the less of what the language and
    // English make of it: any language borrows English words.
    bool asciiWord = false;
    long wordOwn = 0;
    long wordEnglish = 0;
    std::uint8_t englishIndex = 0;
    // A word of the language's letters alone, with one above ASCII, may be
    // one of its frequent words ("à", "però"), which cost what running text
    // makes of them at most, whatever their letters' pairs cost.
    const bool weighsFrequent = language != nullptr && language->frequentCount != 0;
    std::uint64_t wordKey = 0;
    unsigned wordLength = 0;  // past kFrequentMostLetters: no frequent word
    bool wordAbove = false;
    long wordPairs = 0;
    // A sign alone between spaces (or a line's edges) beside a word costs
    // kTouch more: `alone` is 1 right after such a sign, 2 after the space
    // that follows it when no word was before it.
    unsigned alone = 0;
    bool aloneAfterWord = false;
    bool spaceBefore = true;
    bool wordBefore = false;  // the line's last character but spaces was a letter
    // The word's letters while it may be a name: capitalized, no longer
    // than kNameMostLetters.
    char32_t name[kNameMostLetters];
    std::size_t nameLength = 0;
    bool nameAbove = false;
    bool mayBeName = false;
    long nameStart = 0;  // the total before the word
    auto endWord = [&] {
        if (!last.letter) return;
        const long own = last.table != nullptr ? pairCost(*last.table, last.index, 0) : 0;
        long discount = 0;
        if (weighsFrequent && wordAbove && wordLength <= kFrequentMostLetters && last.table == language) {
            const long pairs = wordPairs + own;
            if (pairs > cost::kFrequentWord && isFrequent(*language, wordKey)) discount = pairs - cost::kFrequentWord;
        }
        if (mayBeName && nameAbove && nameCount != 0 && language != nullptr) {
            // What the word has cost here: its letters, case, touches.
            const long asOwn = total - nameStart + own - discount;
            long best = asOwn;
            for (std::size_t i = 0; i < nameCount; ++i)
                if (names[i] != language) best = std::min(best, nameCost(*names[i], name, nameLength) + cost::kSwitch);
            discount += asOwn - best;
        }
        total -= discount;
        if (asciiWord) {
            total += std::min(wordOwn + own, wordEnglish + pairCost(borrowed, englishIndex, 0));
            asciiWord = false;
        } else {
            total += own;
        }
    };
    while (p < end) {
        std::size_t length = 0;
        const char32_t code = nextCodePoint(p, end, length);
        p += length;
        const AlphabetLetter *letter = nullptr;
        const LanguageTable *table = nullptr;
        if (language != nullptr && code >= 'A') {
            letter = ownLetters.find(code);
            table = language;
        }
        const AlphabetLetter *englishLetter =
            code < 0x80 && isAsciiLetter(code) ? borrowedLetters.find(code) : nullptr;
        if (letter == nullptr && englishLetter != nullptr) {
            letter = englishLetter;
            table = &borrowed;
        }
        const Kind kind = letter != nullptr ? Kind::Letter : kindOf(code);
        const bool space = code == ' ' || code == '\n' || code == '\t';
        if (alone == 1) {
            if (space && aloneAfterWord) total += cost::kTouch;
            alone = space && !aloneAfterWord && code != '\n' ? 2 : 0;
        } else if (alone == 2 && !space) {
            if (kind == Kind::Letter) total += cost::kTouch;
            alone = 0;
        } else if (code == '\n') {
            alone = 0;
        }
        if (spaceBefore && (kind == Kind::Sign || kind == Kind::Symbol) && !standsAlone(code)) {
            alone = 1;
            aloneAfterWord = wordBefore;
        }
        if (!space) wordBefore = kind == Kind::Letter;
        if (code == '\n') wordBefore = false;
        spaceBefore = space;
        if (kind != Kind::Letter) {
            endWord();
            long cost = 0;
            const bool odd = (kind == Kind::Sign && !standsAgainstLetters(code)) || kind == Kind::Symbol;
            switch (kind) {
            case Kind::Ascii: cost = cost::kAscii; break;
            case Kind::Sign: cost = typographic(code) ? cost::kAscii : cost::kSign; break;
            case Kind::Space: cost = cost::kSign; break;
            case Kind::Bad: cost = cost::kBad; break;
            case Kind::Symbol: cost = cost::kSymbol; break;
            default: cost = other(code, kind); break;
            }
            total += cost;
            if (odd && last.letter) total += cost::kTouch;
            const bool between = last.letter && kind == Kind::Sign && !apostrophe(code);
            last = Last();
            last.odd = odd;
            last.between = between;
            continue;
        }
        if (!last.letter) {
            asciiWord = englishLetter != nullptr;
            wordOwn = 0;
            wordEnglish = 0;
            wordKey = 0;
            wordLength = 0;
            wordAbove = false;
            wordPairs = 0;
            nameLength = 0;
            nameAbove = false;
            mayBeName = nameCount != 0;
            nameStart = total;
        } else if (asciiWord && englishLetter == nullptr) {
            total += wordOwn;  // the word is the language's own
            asciiWord = false;
        }
        if (mayBeName) {
            // A capital first, small letters after.
            const bool capital = letter != nullptr && letter->capital;
            mayBeName = nameLength < kNameMostLetters && (nameLength == 0 ? capital : !capital);
            if (mayBeName) {
                name[nameLength++] = code;
                nameAbove = nameAbove || code >= 0x80;
            }
        }
        long &into = asciiWord ? wordOwn : total;
        Last now;
        now.letter = true;
        now.wordStartedSmall = last.letter ? last.wordStartedSmall : false;
        if (letter != nullptr) {
            now.table = table;
            now.index = letter->index;
            now.small = !letter->capital;
            if (!last.letter) now.wordStartedSmall = now.small;
            const bool joined = last.letter && last.table == table;
            const long pair = pairCost(*table, joined ? last.index : 0, letter->index);
            into += pair;
            if (last.letter && !joined) into += cost::kMix;
            if (table == language && (joined || !last.letter)) {
                wordKey = wordKey << 8 | letter->index;
                wordPairs += pair;
                wordAbove = wordAbove || code >= 0x80;
                ++wordLength;
            } else {
                wordLength = kFrequentMostLetters + 1;
            }
            // A word is small, capitalized or in capitals: a capital after a
            // small letter, or in a word that starts small, is not.
            long caseCost = 0;
            if (letter->capital)
                caseCost = last.letter && (last.small || last.wordStartedSmall) ? cost::kCaseFlip : cost::kCapital;
            into += caseCost;
            if (asciiWord) {
                wordEnglish += pairCost(borrowed, last.letter ? englishIndex : 0, englishLetter->index) + caseCost;
                englishIndex = englishLetter->index;
            }
        } else {
            into += cost::kForeign;
            if (last.letter) into += cost::kMix;
            wordLength = kFrequentMostLetters + 1;
        }
        if (last.odd || last.between) total += cost::kTouch;
        if (!last.letter) {
            const WordScript script = scriptOf(code);
            if (line != WordScript::None && line != script) total += cost::kSwitch;
            line = script;
        }
        last = now;
    }
    endWord();
    if (alone == 1 && aloneAfterWord) total += cost::kTouch;
    return total;
}

long alphabeticCost(const LanguageTable &table, std::string_view utf8, const LanguageTable *const *names,
                    std::size_t nameCount) {
    // Any character that is not a letter of the language nor ASCII: CJK,
    // marks.
    return lettersCost(&table, utf8, [](char32_t, Kind) { return cost::kSymbol; }, names, nameCount);
}

// Costs of a CJK language's classes of characters, in half bits: about
// -log2 of the class's share of the language's text over its count of
// characters (hiragana, some 80, are a third of Japanese text; the 3755
// characters of GB 2312's first level are nine tenths of Chinese text).
struct CjkCosts {
    long hiragana, katakana, halfWidthKana, frequentHan, otherHan, hangul, otherHangul, jamo, punctuation;
    const CharacterList *frequent;  // the language's frequent Han (or Hangul, for Korean)
};

constexpr long kNone = 50;  // a class that the language does not write

// A Hangul syllable in Korean: its share of the dictionary's syllables.
long syllableCost(char32_t code) {
    const CharacterCost *begin = kKoreanSyllableCosts.entries;
    const CharacterCost *end = begin + kKoreanSyllableCosts.count;
    const CharacterCost *at = std::lower_bound(
        begin, end, code, [](const CharacterCost &entry, char32_t c) { return entry.code < c; });
    return at != end && at->code == code ? at->cost : 42;
}

long cjkCost(const CjkCosts &costs, std::string_view utf8, bool korean) {
    long againstLatin = 0;
    bool lastSmallLatin = false;
    bool lastCjk = false;
    auto classCost = [&](char32_t code) -> long {
        switch (cjkClass(code)) {
        case CjkClass::Hiragana: return costs.hiragana;
        case CjkClass::Katakana: return costs.katakana;
        case CjkClass::HalfWidthKana: return costs.halfWidthKana;
        case CjkClass::Han: return !korean && inList(*costs.frequent, code) ? costs.frequentHan : costs.otherHan;
        case CjkClass::Hangul: return korean ? syllableCost(code) : costs.otherHangul;
        case CjkClass::Jamo: return costs.jamo;
        default: return costs.punctuation;
        }
    };
    // A CJK character against a small Latin letter, counted apart.
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        std::size_t length = 0;
        const char32_t code = nextCodePoint(p, end, length);
        p += length;
        const bool cjk = kindOf(code) == Kind::Cjk && cjkClass(code) != CjkClass::Punctuation;
        const bool smallLatin = code < 0x80 && isAsciiLetter(code);
        if ((cjk && lastSmallLatin) || (smallLatin && lastCjk)) againstLatin += cost::kCjkAgainstLatin;
        lastSmallLatin = smallLatin;
        lastCjk = cjk;
    }
    return againstLatin + lettersCost(nullptr, utf8, [&](char32_t code, Kind kind) -> long {
        if (kind == Kind::Cjk) return classCost(code);
        if (kind == Kind::Letter) return cost::kForeign;
        return cost::kSymbol;
    });
}

constexpr CjkCosts kJapanese = {16, 18, 27, 26, 34, kNone, kNone, kNone, 23, &kJisFirstLevelList};
constexpr CjkCosts kSimplified = {33, 33, kNone, 24, 36, kNone, kNone, kNone, 23, &kGbFirstLevelList};
constexpr CjkCosts kTraditional = {33, 33, kNone, 25, 36, kNone, kNone, kNone, 23, &kBig5FrequentList};
constexpr CjkCosts kKorean = {36, 36, kNone, 42, 42, 23, 42, 36, 23, &kKsHangulList};

struct NamedCjk {
    std::string_view code;
    Language::Kind kind;
};
constexpr NamedCjk kCjkLanguages[] = {
    {"ja", Language::Kind::Japanese},
    {"zh-Hans", Language::Kind::SimplifiedChinese},
    {"zh-Hant", Language::Kind::TraditionalChinese},
    {"ko", Language::Kind::Korean},
};

}  // namespace

bool findLanguage(std::string_view code, Language &language) {
    for (const NamedCjk &cjk : kCjkLanguages)
        if (cjk.code == code) {
            language = Language{cjk.kind, 0};
            return true;
        }
    for (std::size_t i = 0; i < kLanguageTableCount; ++i)
        if (kLanguageTables[i].name == code) {
            language = Language{Language::Kind::Alphabetic, i};
            return true;
        }
    return false;
}

std::size_t allLanguages(Language *out, std::size_t count) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < kLanguageTableCount && written < count; ++i)
        out[written++] = Language{Language::Kind::Alphabetic, i};
    for (const NamedCjk &cjk : kCjkLanguages)
        if (written < count) out[written++] = Language{cjk.kind, 0};
    return written;
}

long languageCost(const Language &language, std::string_view utf8, const Language *names, std::size_t nameCount) {
    switch (language.kind) {
    case Language::Kind::Alphabetic: {
        // The alphabetic languages among `names`.
        const LanguageTable *tables[16];
        std::size_t tableCount = 0;
        for (std::size_t i = 0; i < nameCount && tableCount < std::size(tables); ++i)
            if (names[i].kind == Language::Kind::Alphabetic) tables[tableCount++] = &kLanguageTables[names[i].table];
        return alphabeticCost(kLanguageTables[language.table], utf8, tables, tableCount);
    }
    case Language::Kind::Japanese: return cjkCost(kJapanese, utf8, false);
    case Language::Kind::SimplifiedChinese: return cjkCost(kSimplified, utf8, false);
    case Language::Kind::TraditionalChinese: return cjkCost(kTraditional, utf8, false);
    case Language::Kind::Korean: return cjkCost(kKorean, utf8, true);
    }
    return 0;
}

}  // namespace scan
