#include "decode/reading_score.h"

#include <cstdint>

namespace scan {

namespace {

// Common: a sign that texts are written with (© ° « » “ ” – € ...), or CJK
// punctuation; Symbol: any other, box drawing included.
enum class Kind : std::uint8_t { Space, Letter, Mark, Common, Symbol, Apostrophe, Bad };
enum class Script : std::uint8_t { None, Latin, Greek, Cyrillic, Hebrew, Arabic, Cjk };
enum class Case : std::uint8_t { None, Upper, Lower };

struct Char {
    Kind kind = Kind::Space;
    Script script = Script::None;
    Case letterCase = Case::None;
    bool ascii = true;
    bool rare = false;         // a letter little written in any language of the sets
    bool halfWidth = false;    // a half-width kana
    bool finalSigma = false;
};

constexpr Char letter(Script script, Case letterCase, bool rare = false) {
    Char c;
    c.kind = Kind::Letter;
    c.script = script;
    c.letterCase = letterCase;
    c.ascii = false;
    c.rare = rare;
    return c;
}

constexpr Char other(Kind kind) {
    Char c;
    c.kind = kind;
    c.ascii = false;
    return c;
}

// Latin Extended-A alternates capital and small letter, starting on an even
// code point except in U+0139-U+0148 and U+0179-U+017E.
constexpr Case latinExtendedCase(char32_t code) {
    const bool oddFirst = (code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E);
    return ((code & 1) != 0) == oddFirst ? Case::Upper : Case::Lower;
}

Char classify(char32_t code) {
    if (code < 0x80) {
        Char c;
        if ((code | 0x20) >= 'a' && (code | 0x20) <= 'z') {
            c.kind = Kind::Letter;
            c.script = Script::Latin;
            c.letterCase = code < 'a' ? Case::Upper : Case::Lower;
        }
        return c;
    }
    if (code < 0xA0) return other(Kind::Bad);  // C1 controls
    if (code == 0xA0) return other(Kind::Space);
    if (code == 0xB4) return other(Kind::Apostrophe);
    if (code == 0xA1 || code == 0xA3 || code == 0xA7 || code == 0xA9 || code == 0xAB ||
        code == 0xAE || code == 0xB0 || code == 0xB1 || code == 0xBB || code == 0xBF)
        return other(Kind::Common);
    if (code < 0xC0 || code == 0xD7 || code == 0xF7) return other(Kind::Symbol);
    if (code < 0x100) {
        const bool rare = code == 0xD0 || code == 0xDD || code == 0xDE || code == 0xF0 ||
                          code == 0xFD || code == 0xFE || code == 0xFF;
        return letter(Script::Latin, code <= 0xDE ? Case::Upper : Case::Lower, rare);
    }
    if (code < 0x180) {
        if (code == 0x138 || code == 0x149 || code == 0x17F) return letter(Script::Latin, Case::Lower, true);
        if (code == 0x178) return letter(Script::Latin, Case::Upper);
        return letter(Script::Latin, latinExtendedCase(code));
    }
    if (code < 0x250) {
        if (code == 0x192) return other(Kind::Symbol);  // the florin sign
        // Vietnamese ơ and ư, with their capitals.
        if (code == 0x1A0 || code == 0x1AF) return letter(Script::Latin, Case::Upper);
        if (code == 0x1A1 || code == 0x1B0) return letter(Script::Latin, Case::Lower);
        return letter(Script::Latin, Case::Lower, true);
    }
    if (code < 0x300) return other(Kind::Symbol);  // spacing accents (ˆ ˇ ˘ ˙ ˜ ...)
    if (code < 0x370) return other(Kind::Mark);
    if (code < 0x400) {
        if (code == 0x386 || (code >= 0x388 && code <= 0x3AB)) return letter(Script::Greek, Case::Upper);
        if (code >= 0x3AC && code <= 0x3CE) {
            Char c = letter(Script::Greek, Case::Lower);
            c.finalSigma = code == 0x3C2;
            return c;
        }
        return other(Kind::Symbol);
    }
    if (code < 0x530) {
        if (code < 0x430) return letter(Script::Cyrillic, Case::Upper);
        if (code < 0x460) return letter(Script::Cyrillic, Case::Lower);
        const bool common = code == 0x490 || code == 0x491;  // Ukrainian ґ
        return letter(Script::Cyrillic, (code & 1) == 0 ? Case::Upper : Case::Lower, !common);
    }
    if (code >= 0x591 && code <= 0x5C7) return other(Kind::Mark);  // Hebrew points
    if (code >= 0x5D0 && code <= 0x5F2) return letter(Script::Hebrew, Case::None);
    if (code >= 0x64B && code <= 0x652) return other(Kind::Mark);  // Arabic vowel signs
    if ((code >= 0x621 && code <= 0x64A) || (code >= 0x671 && code <= 0x6D3))
        return letter(Script::Arabic, Case::None);
    if (code >= 0x600 && code < 0x700) return other(Kind::Symbol);
    if (code >= 0x200B && code <= 0x200F) return other(Kind::Space);  // joiners, direction marks
    if (code == 0x2019) return other(Kind::Apostrophe);
    if ((code >= 0x2013 && code <= 0x2014) || (code >= 0x2018 && code <= 0x201D) || code == 0x2022 ||
        code == 0x2026 || code == 0x20AC || code == 0x2116 || code == 0x2122 ||
        (code >= 0x3001 && code <= 0x300F) || (code >= 0xFF01 && code <= 0xFF0F))
        return other(Kind::Common);
    if (code >= 0x3040 && code <= 0x30FF && code != 0x30FB) return letter(Script::Cjk, Case::None);
    if ((code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7A3))
        return letter(Script::Cjk, Case::None);
    if ((code >= 0x3400 && code <= 0x4DBF) || (code >= 0xF900 && code <= 0xFAFF) ||
        (code >= 0x3130 && code <= 0x318F))
        return letter(Script::Cjk, Case::None, true);
    if (code >= 0xFF66 && code <= 0xFF9F) {
        Char c = letter(Script::Cjk, Case::None);
        c.halfWidth = true;
        return c;
    }
    if ((code >= 0xE000 && code <= 0xF8FF) || code == 0xFFFD || code >= 0xFFFE) return other(Kind::Bad);
    return other(Kind::Symbol);
}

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
    char32_t code = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (p[i] & 0x3Fu);
    return code;
}

constexpr bool alphabetic(Script script) { return script != Script::None && script != Script::Cjk; }

// Points for letter `c` right after letter `before` in one word.
long pairScore(const Char &before, const Char &c) {
    if (before.ascii && c.ascii) return 0;
    long score = 0;
    if (alphabetic(before.script) && alphabetic(c.script) && before.script != c.script)
        score -= 6;
    else if (before.letterCase == Case::Lower && c.letterCase == Case::Upper)
        score -= 4;
    if (!before.ascii && !c.ascii && before.script == Script::Latin && c.script == Script::Latin)
        score -= 2;
    if (before.finalSigma) score -= 4;
    // A Chinese or Japanese character against a small Latin letter: rare in
    // those languages, and what a two-byte set makes of a Latin word.
    if ((before.script == Script::Cjk && c.ascii && c.letterCase == Case::Lower) ||
        (c.script == Script::Cjk && before.ascii && before.letterCase == Case::Lower))
        score -= 6;
    return score;
}

long letterScore(const Char &c) {
    if (c.ascii) return 2;
    if (c.rare) return 1;
    if (c.halfWidth) return 1;
    return c.script == Script::Cjk ? 1 : 4;
}

}  // namespace

long readingScore(std::string_view utf8) {
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    long score = 0;
    Char last;          // the character before, marks aside
    Char beforeLast;    // the one before that
    bool afterMark = false;
    Script alphabet = Script::None;  // of the line's last letter of an alphabet
    while (p < end) {
        std::size_t length = 0;
        const Char c = classify(nextCodePoint(p, end, length));
        p += length;
        switch (c.kind) {
        case Kind::Bad: score -= 10; break;
        case Kind::Common:
        case Kind::Apostrophe: score += 3; break;
        case Kind::Mark:
            score += last.kind == Kind::Letter ? (afterMark ? 0 : 4) : -4;
            afterMark = true;
            continue;  // a mark belongs to the letter before it
        case Kind::Letter:
            score += letterScore(c);
            if (alphabetic(c.script)) {
                // A word of another alphabet than the last (Latin ASCII after
                // Cyrillic, say): one switch.
                if (alphabet != Script::None && alphabet != c.script && last.kind != Kind::Letter &&
                    !(c.ascii && last.ascii))
                    score -= 3;
                alphabet = c.script;
            }
            if (last.kind == Kind::Letter) {
                score += pairScore(last, c);
                // An accented capital inside a word, before a small letter
                // ("SÚquencage").
                if (!last.ascii && last.letterCase == Case::Upper && c.letterCase == Case::Lower &&
                    beforeLast.kind == Kind::Letter)
                    score -= 4;
            } else if (last.kind == Kind::Apostrophe) {
                score += 1;  // an elision ("’til", "l’amour")
            } else if (beforeLast.kind == Kind::Letter && !last.ascii && alphabetic(beforeLast.script) &&
                       alphabetic(c.script) && (last.kind == Kind::Symbol || last.kind == Kind::Common)) {
                score -= 6;
            }
            break;
        default: break;
        }
        if (c.ascii && c.kind == Kind::Space && p[-1] == '\n') alphabet = Script::None;
        beforeLast = last;
        last = c;
        afterMark = false;
    }
    return score;
}

namespace {

struct Division {
    std::size_t length;  // of the character that starts with the byte
    bool common;
};

// How `block`'s set divides the bytes at `p` (at least one byte; `left`
// bytes in all), and whether that character is in the set's common block.
Division divide(CommonBlock block, const unsigned char *p, std::size_t left) {
    const unsigned lead = p[0];
    if (lead < 0x80) return {1, false};
    const unsigned trail = left > 1 ? p[1] : 0;
    const unsigned code = lead << 8 | trail;
    switch (block) {
    case CommonBlock::ShiftJis:
        if (lead >= 0xA1 && lead <= 0xDF) return {1, false};  // half-width kana
        return {2, (code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) ||
                       (code >= 0x889F && code <= 0x9872)};
    case CommonBlock::EucJp:
        if (lead == 0x8F) return {3, false};  // JIS X 0212
        return {2, trail >= 0xA1 && (lead == 0xA4 || lead == 0xA5 || (lead >= 0xB0 && lead <= 0xCF))};
    case CommonBlock::Big5: return {2, code >= 0xA440 && code <= 0xC67E};
    case CommonBlock::Gb:
        if (trail >= 0x30 && trail <= 0x39) return {4, false};  // a four-byte GB18030 sequence
        return {2, lead >= 0xB0 && lead <= 0xD7 && trail >= 0xA1};
    case CommonBlock::Korean: return {2, lead >= 0xB0 && lead <= 0xC8 && trail >= 0xA1};
    case CommonBlock::None: break;
    }
    return {1, false};
}

}  // namespace

long commonBlockScore(CommonBlock block, const unsigned char *data, std::size_t length) {
    if (block == CommonBlock::None) return 0;
    long score = 0;
    std::size_t i = 0;
    while (i < length) {
        const Division division = divide(block, data + i, length - i);
        if (division.common) score += 6;
        i += division.length;
    }
    return score;
}

}  // namespace scan
