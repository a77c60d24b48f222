// How likely a text is as writing of one language: the measure by which
// `auto` weighs the sets a file may be written in (see README.md here).
//
// The cost of a text is -log2 of its probability under a simple model of the
// language, in half bits (lower is likelier):
//
// - alphabetic languages: each letter costs what the language's letter
//   pairs say it costs after the letter before (or at a word's start), and a
//   word's end after its last letter, from language_tables.cpp (generated
//   from Debian's hunspell dictionaries). Only pairs with a letter above
//   ASCII are weighed: an ASCII letter costs the same in every language, so
//   that the English track names of a Russian file weigh nothing for or
//   against any set; so do ASCII digits, spaces and signs.
// - Chinese, Japanese, Korean: each character costs by its class in the
//   language: Japanese kana, the first level of a standard's characters
//   (the frequent ones), the rest of the script, another script's.
// - in every language: a letter outside the language's alphabet costs
//   kForeign, and more (kMix) against a letter of the alphabet in one word;
//   a capital after a small letter kCaseFlip; a sign that texts are written
//   with (© « » “ ” – € ...) kSign; another symbol kSymbol, and more
//   (kSplit) between two letters; a mark left over after the letter it
//   follows kSymbol; a replacement character, a C1 control or a private-use
//   character kBad.
// - the frequent words of a language written mostly in ASCII letters, the
//   few that carry its letters above ASCII ("à", "où", "però", "für"), cost
//   kFrequentWord at most, whatever their letters' pairs cost: a dictionary
//   lists them once, as it does a rare word, where running text repeats
//   them.
// - a capitalized word with a letter above ASCII, which may be a name from
//   another language of the set ("Santa Lucía" in an Italian title), costs
//   the least of what each of those languages makes of it, kSwitch more
//   for another than the text's.
//
// The text should be in NFC (the model's letters are precomposed).
#pragma once

#include <cstddef>
#include <string_view>

namespace scan {

// A language of the models: an alphabetic one (its table) or one of CJK.
struct Language {
    enum class Kind { Alphabetic, Japanese, SimplifiedChinese, TraditionalChinese, Korean };
    Kind kind = Kind::Alphabetic;
    std::size_t table = 0;  // into kLanguageTables, for an alphabetic one
};

// The language of a code ("fr", "ru", "ja", "zh-Hans", "zh-Hant", "ko");
// false when there is no model of it.
bool findLanguage(std::string_view code, Language &language);
// Every language there is a model of, in `out` (at least `count` room):
// the count written.
std::size_t allLanguages(Language *out, std::size_t count);

// Costs in half bits.
namespace cost {
inline constexpr long kAscii = 10;      // any ASCII character, in any language
inline constexpr long kForeign = 32;    // a letter outside the language's alphabet
inline constexpr long kMix = 24;        // two alphabets in one word
inline constexpr long kCaseFlip = 16;   // a capital right after a small letter
inline constexpr long kCapital = 2;     // a capital elsewhere
inline constexpr long kSign = 18;
inline constexpr long kSymbol = 28;
inline constexpr long kTouch = 20;      // a symbol (or a sign but a quote, dash...) against a letter
inline constexpr long kSwitch = 12;     // a word in another script than the line's word before
inline constexpr long kBad = 60;
// A frequent word of the language at most (language_tables.h): about one
// word in 256 of running text, where its letters' pairs price it as one
// word of the dictionary among the rest.
inline constexpr long kFrequentWord = 16;
// A CJK character right against an ASCII letter: rare in those
// languages, and what a two-byte set makes of a Latin word.
inline constexpr long kCjkAgainstLatin = 12;
}  // namespace cost

// `names`: the other languages of the set weighed, whose names a text may
// carry (a capitalized word with a letter above ASCII costs what the
// likeliest of them makes of it, and kSwitch more); none by default.
long languageCost(const Language &language, std::string_view utf8, const Language *names = nullptr,
                  std::size_t nameCount = 0);

}  // namespace scan
