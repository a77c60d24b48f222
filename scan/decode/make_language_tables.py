#!/usr/bin/env python3
"""Writes language_tables.cpp: the letter statistics that `-e auto` weighs
the sets by (see language_score.h), from data that Debian ships.

  scan/decode/make_language_tables.py [--hunspell DIR] > scan/decode/language_tables.cpp

Alphabetic languages: each hunspell dictionary's words (Debian's
hunspell-LANG packages, /usr/share/hunspell) are split into letters; the
table of a language holds its alphabet (the letters that make at least
1/200000 of its words' letters, and those of its frequent words, with their
capitals) and, for each letter or
a word's start, the cost of each letter or the word's end that follows:
-log2 of its probability, in half bits, smoothed towards the letter's own
frequency so that a pair the words lack still costs what a rare pair would.
A dictionary lists each word once, so these are the statistics of a
language's vocabulary, not of its running text: what tells a set's letters
from another set's misreading of them.

Chinese, Japanese and Korean: the characters that each language's own
standard puts first, as the frequent ones (GB 2312's first level, Big5's
frequent block, JIS X 0208's first level of kanji, KS X 1001's Hangul),
listed from Python's codecs of those standards; and for Korean, the cost of
each Hangul syllable, from its share of the syllables of the words of
hunspell-ko's dictionary (KS X 1001's Hangul take in many that are rare).

Frequent words: for the languages written mostly in ASCII letters, the
commonest words of running text that carry a letter above ASCII (FREQUENT
below), each of which hunspell (Debian's `hunspell`) must take for a word
with the language's dictionary. A
dictionary lists "à" or "però" once, as it lists any rare word; running text
repeats them, and they are often the only letters above ASCII of a title.

The build needs none of these packages: the generated file is committed.
Run this again after a change here, and commit both.
"""

import argparse
import math
import subprocess
import sys
import unicodedata
from collections import Counter
from pathlib import Path

# Language code, dictionary file (without .dic), extra note.
LANGUAGES = [
    ("en", "en_US"), ("fr", "fr_FR"), ("de", "de_DE"), ("es", "es_ES"), ("it", "it_IT"),
    ("pt", "pt_PT"), ("pl", "pl_PL"), ("cs", "cs_CZ"), ("sk", "sk_SK"), ("hu", "hu_HU"),
    ("sl", "sl_SI"), ("hr", "hr_HR"), ("ro", "ro_RO"), ("ru", "ru_RU"), ("uk", "uk_UA"),
    ("bg", "bg_BG"), ("sr", "sr_RS"), ("el", "el_GR"), ("tr", "tr_TR"), ("he", "he_IL"),
    ("ar", "ar"), ("lt", "lt_LT"), ("lv", "lv_LV"), ("et", "et_EE"), ("vi", "vi_VN"),
    ("th", "th_TH"),
]
# The commonest words of running text with a letter above ASCII, for the
# languages whose words are mostly ASCII letters: the function words
# (articles, prepositions, conjunctions, pronouns, adverbs) and the commonest
# forms of "to be", "to have", "can", written out by hand from the grammar
# of each language; hunspell must take each for a word with the language's
# dictionary (checked below).
# In such a language, these few words are most of the letters above ASCII
# of a text; they weigh as words (see language_score.h), not as letter pairs.
FREQUENT = {
    "fr": "à où là ça déjà voilà été être êtes était très après même près",
    "it": "è più però perché già così né sì può ciò là lì giù cioè poiché sarà sarò avrà avrò",
    "es": "él más sí qué también está están aquí así allí después tú mí cómo dónde cuándo quién "
          "todavía había será",
    "pt": "não é à já até também só você às nós são está estão lá há então será três",
    "de": "für über können könnte würde würden während wäre hätte möchte müssen später zurück",
    "pl": "się że już może też są jeśli będzie więc ją mój twój także być był była było tę gdyż",
    "cs": "že až já mě mně tě své být také když může před přes při ještě již též který která "
          "které než více už ať jí",
    "sk": "že až ešte keď môže ktorý ktorá ktoré už aký byť čo všetko tiež však nič sú",
    "hu": "és már még én ő ők után között így úgy más több nélkül miért át rá ezért azért",
    "sl": "če že še več čez šele česa",
    "hr": "što će već još čak može među ću ćeš nešto također",
    "ro": "în și că să până după fără când așa încă ăsta",
}
MOST_LETTERS = 8  # a word's letters' indices are packed into 64 bits
MIN_SHARE = 1 / 200000
UNIT = 2          # half bits
MOST = 30         # the dearest cost, in units: 15 bits
SMOOTHING = 40.0  # pseudo-counts of the letter's own frequency in each row
OFFSET = 0x60     # cost c is written as the character OFFSET + c


def read_words(hunspell, stem):
    aff = (hunspell / f"{stem}.aff").read_bytes()
    encoding = "utf-8"
    for line in aff.splitlines():
        if line.startswith(b"SET"):
            encoding = line.split()[1].decode().lower().replace("microsoft-cp", "cp")
            encoding = {"iso8859-2": "iso8859_2", "iso8859-7": "iso8859_7", "iso8859-13": "iso8859_13",
                        "iso8859-15": "iso8859_15", "tis620-2533": "cp874"}.get(encoding, encoding)
            break
    lines = (hunspell / f"{stem}.dic").read_bytes().decode(encoding, "replace").splitlines()[1:]
    for line in lines:
        word = line.split("/", 1)[0].split("\t", 1)[0].strip()
        if word:
            yield unicodedata.normalize("NFC", word)


def lower(language, text):
    if language == "tr":
        text = text.replace("I", "ı").replace("İ", "i")
    return text.lower()


def is_letter(char):
    # Letters and the marks that some scripts write as letters (Thai vowels,
    # Arabic and Hebrew points); not modifier letters (French ᵉ).
    return unicodedata.category(char) in ("Ll", "Lu", "Lo", "Mn", "Mc")


def words_of(language, word):
    """The runs of letters of a dictionary entry, lowercased."""
    run = []
    for char in lower(language, word):
        if is_letter(char):
            run.append(char)
        else:
            if run:
                yield run
            run = []
    if run:
        yield run


def model(language, words):
    letters = Counter()
    pairs = Counter()
    for word in words:
        if any(c.isdigit() for c in word):
            continue
        for run in words_of(language, word):
            letters.update(run)
            chain = ["^"] + run + ["$"]
            pairs.update(zip(chain, chain[1:]))
    total = sum(letters.values())
    # A letter of a frequent word is the language's, however few words of
    # the dictionary have it (French ù, of "où" alone).
    frequent = set(FREQUENT.get(language, "").replace(" ", ""))
    alphabet = sorted(c for c, n in letters.items()
                      if (n >= MIN_SHARE * total or c in frequent) and len(c) == 1)
    index = {c: i + 1 for i, c in enumerate(alphabet)}  # 0: a word's start or end
    size = len(alphabet) + 1
    # The frequency of each letter, and of a word's end, as what follows.
    follow = Counter()
    for (a, b), n in pairs.items():
        if b in index or b == "$":
            follow[index.get(b, 0)] += n
    follow_total = sum(follow.values())
    rows = []
    for first in range(size):
        row_counts = Counter()
        for (a, b), n in pairs.items():
            a_index = 0 if a == "^" else index.get(a)
            b_index = 0 if b == "$" else index.get(b)
            if a_index == first and b_index is not None:
                row_counts[b_index] += n
        row_total = sum(row_counts.values())
        row = []
        for second in range(size):
            prior = (follow[second] + 0.5) / (follow_total + 0.5 * size)
            p = (row_counts[second] + SMOOTHING * prior) / (row_total + SMOOTHING)
            row.append(min(MOST, max(0, round(-math.log2(p) * UNIT))))
        rows.append(row)
    return alphabet, rows


def accepted_words(hunspell, stem, words):
    """The words that hunspell (Debian's `hunspell`) takes for correct with
    the dictionary: with its affixes, not only the dictionary's stems."""
    run = subprocess.run(["hunspell", "-i", "utf-8", "-d", str(hunspell / stem), "-G"],
                         input="\n".join(words) + "\n", stdout=subprocess.PIPE, check=True, text=True)
    return set(run.stdout.split())


def frequent_keys(language, alphabet, hunspell, stem):
    """The language's frequent words as keys: their letters' indices, 8 bits
    each, the first letter highest."""
    if language not in FREQUENT:
        return [], []
    index = {c: i + 1 for i, c in enumerate(alphabet)}
    listed = [unicodedata.normalize("NFC", w) for w in FREQUENT[language].split()]
    known = accepted_words(hunspell, stem, listed)
    keys = []
    for word in listed:
        if word not in known:
            raise SystemExit(f"{language}: hunspell does not take {word} for a word")
        if len(word) > MOST_LETTERS or any(c not in index for c in word) or word.isascii():
            raise SystemExit(f"{language}: {word} cannot be listed")
        key = 0
        for c in word:
            key = key << 8 | index[c]
        keys.append(key)
    return listed, sorted(keys)


def capitals(language, alphabet):
    """(code point, index, is capital) of each letter and its capital."""
    entries = {}
    for i, c in enumerate(alphabet):
        entries[ord(c)] = (i + 1, False)
    # Romanian's ș and ț are written with a cedilla in the sets that MIDI
    # files use (windows-1250, ISO-8859-2).
    for comma, cedilla in (("ș", "ş"), ("ț", "ţ")):
        if comma in alphabet and ord(cedilla) not in entries:
            entries[ord(cedilla)] = (alphabet.index(comma) + 1, False)
            entries[ord(cedilla.upper())] = (alphabet.index(comma) + 1, True)
    for i, c in enumerate(alphabet):
        upper = c.upper()
        if language == "tr" and c in "iı":
            upper = {"i": "İ", "ı": "I"}[c]
        if len(upper) == 1 and upper != c and ord(upper) not in entries:
            entries[ord(upper)] = (i + 1, True)
    return sorted((code, i, up) for code, (i, up) in entries.items())


def frequent_characters():
    def decoded(codec, leads, trails):
        out = set()
        for lead in leads:
            for trail in trails:
                try:
                    out.add(ord(bytes([lead, trail]).decode(codec)))
                except UnicodeDecodeError:
                    pass
        return out
    return {
        "kGbFirstLevel": decoded("gb2312", range(0xB0, 0xD8), range(0xA1, 0xFF)),
        "kBig5Frequent": {c for c in decoded("big5", range(0xA4, 0xC7), list(range(0x40, 0x7F)) +
                                              list(range(0xA1, 0xFF))) if 0x4E00 <= c <= 0x9FFF},
        "kJisFirstLevel": decoded("euc_jp", range(0xB0, 0xD0), range(0xA1, 0xFF)),
        "kKsHangul": decoded("euc_kr", range(0xB0, 0xC9), range(0xA1, 0xFF)),
    }


def korean_syllables(hunspell):
    counts = Counter()
    for word in read_words(hunspell, "ko_KR"):
        counts.update(c for c in word if 0xAC00 <= ord(c) <= 0xD7A3)
    total = sum(counts.values())
    costs = {}
    for char, count in counts.items():
        if count >= 3:
            costs[ord(char)] = min(KOREAN_MOST, round(-math.log2(count / total) * UNIT))
    return costs


KOREAN_MOST = 42  # a syllable the words have fewer than 3 of: 21 bits


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--hunspell", default="/usr/share/hunspell")
    args = parser.parse_args()
    hunspell = Path(args.hunspell)
    out = sys.stdout
    out.write("// Generated by make_language_tables.py from Debian's hunspell dictionaries\n"
              "// and the CJK standards: do not edit. See language_score.h.\n"
              '#include "decode/language_tables.h"\n\nnamespace scan {\n\nnamespace {\n\n')
    names = []
    for language, stem in LANGUAGES:
        words = list(read_words(hunspell, stem))
        alphabet, rows = model(language, words)
        entries = capitals(language, alphabet)
        listed, keys = frequent_keys(language, alphabet, hunspell, stem)
        out.write(f"// {language}: {stem}.dic, {len(alphabet)} letters: {''.join(alphabet)}\n")
        out.write(f"constexpr AlphabetLetter k_{language}_letters[] = {{\n")
        for i in range(0, len(entries), 6):
            out.write("    " + " ".join(f"{{0x{code:04X}, {index}, {'true' if up else 'false'}}},"
                                         for code, index, up in entries[i:i + 6]) + "\n")
        out.write("};\n")
        out.write(f"constexpr char k_{language}_costs[] =\n")
        for row in rows:
            out.write('    "' + "".join(chr(OFFSET + c) for c in row) + '"\n')
        out.write(";\n")
        if keys:
            out.write(f"// {' '.join(listed)}\n")
            out.write(f"constexpr std::uint64_t k_{language}_frequent[] = {{\n")
            for i in range(0, len(keys), 6):
                out.write("    " + " ".join(f"0x{k:X}," for k in keys[i:i + 6]) + "\n")
            out.write("};\n")
        out.write("\n")
        names.append((language, len(alphabet) + 1, bool(keys)))
    for name, codes in frequent_characters().items():
        codes = sorted(codes)
        out.write(f"constexpr char16_t {name}[] = {{\n")
        for i in range(0, len(codes), 12):
            out.write("    " + " ".join(f"0x{c:04X}," for c in codes[i:i + 12]) + "\n")
        out.write("};\n\n")
    syllables = korean_syllables(hunspell)
    out.write(f"// ko: ko_KR.dic, the cost of {len(syllables)} Hangul syllables, in half bits\n")
    out.write("constexpr CharacterCost kKoreanSyllables[] = {\n")
    entries = sorted(syllables.items())
    for i in range(0, len(entries), 8):
        out.write("    " + " ".join(f"{{0x{c:04X}, {v}}}," for c, v in entries[i:i + 8]) + "\n")
    out.write("};\n\n")
    out.write("}  // namespace\n\n")
    out.write("const LanguageTable kLanguageTables[] = {\n")
    for language, size, frequent in names:
        words = f"k_{language}_frequent, std::size(k_{language}_frequent)" if frequent else "nullptr, 0"
        out.write(f'    {{"{language}", k_{language}_letters, std::size(k_{language}_letters), {size}, '
                  f"k_{language}_costs, {words}}},\n")
    out.write("};\nconst std::size_t kLanguageTableCount = std::size(kLanguageTables);\n\n")
    for name in frequent_characters():
        out.write(f"const CharacterList {name}List = {{{name}, std::size({name})}};\n")
    out.write("const CharacterCosts kKoreanSyllableCosts = {kKoreanSyllables, std::size(kKoreanSyllables)};\n")
    out.write("\n}  // namespace scan\n")


if __name__ == "__main__":
    main()
