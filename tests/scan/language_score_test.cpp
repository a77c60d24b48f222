// The language model's costs: the properties that `auto` leans on, each on
// texts that show them.
#include "decode/language_score.h"
#include "decode/unicode_form.h"

#include <gtest/gtest.h>

#include <string>

namespace scan {
namespace {

Language language(const char *code) {
    Language found;
    EXPECT_TRUE(findLanguage(code, found)) << code;
    return found;
}

long cost(const char *code, const std::string &text) { return languageCost(language(code), text); }

// An ASCII word costs no more in any language than in English (every
// language borrows English words), and the same in every language of
// another script: the English track names of a Russian file weigh for no
// set.
TEST(LanguageScoreTest, AsciiWordsAsEnglishAtMost) {
    const std::string words = "Piano Bass Drums Melody";
    for (const char *code : {"fr", "de", "pl", "hu", "vi", "tr"}) EXPECT_LE(cost(code, words), cost("en", words)) << code;
    for (const char *code : {"ru", "el", "he", "ar", "th", "ja", "zh-Hans", "ko"})
        EXPECT_EQ(cost("en", words), cost(code, words)) << code;
}

// A language reads its own letters cheaper than a misreading of them, the
// pairs where the sets of a script differ: Hungarian ő against Portuguese
// õ, Polish against the same bytes in windows-1252, Russian against
// windows-1252's reading of windows-1251.
TEST(LanguageScoreTest, OwnLettersCheaperThanMisread) {
    EXPECT_LT(cost("hu", "Szőke Tisza"), cost("pt", "Szõke Tisza"));
    EXPECT_LT(cost("pl", "Łódź w nocy"), cost("en", "£ódŸ w nocy"));
    EXPECT_LT(cost("ru", "Калинка моя"), cost("fr", "Êàëèíêà ìîÿ"));
    EXPECT_LT(cost("el", "Άσπρη μέρα"), cost("ru", "¶ущсч мнсб"));
}

// Case: a capital after a small letter, or in a word that starts small,
// costs more than a capitalized word or one in capitals.
TEST(LanguageScoreTest, CaseInsideAWord) {
    EXPECT_LT(cost("ru", "Калинка"), cost("ru", "калИнка"));
    EXPECT_LT(cost("ru", "КАЛИНКА"), cost("ru", "кАЛИНКА"));
    EXPECT_LT(cost("el", "Σαμιώτισσα"), cost("ru", "сАЛИЧТИССА"));
}

// Two alphabets in a word, a symbol against a letter, a replacement
// character: each costs more than the reading without it.
TEST(LanguageScoreTest, MisreadingsCostMore) {
    EXPECT_LT(cost("fr", "Café"), cost("ru", "Cafй"));
    EXPECT_LT(cost("de", "Fläche"), cost("de", "Fl„che"));
    EXPECT_LT(cost("fr", "Ça plane"), cost("fr", "€a plane"));
    EXPECT_LT(cost("uk", "Їхав"), cost("ru", "╥хав"));
    EXPECT_LT(cost("fr", "été"), cost("fr", "\xEF\xBF\xBDt\xEF\xBF\xBD"));
}

// A language's frequent word with a letter above ASCII costs less than the
// signs another set makes of its letter, whether the sign touches the word's
// other letters or stands alone between two words; a dash alone does not
// cost so.
TEST(LanguageScoreTest, FrequentWordsAgainstSigns) {
    EXPECT_LT(cost("fr", "Où es-tu"), cost("fr", "O— es-tu"));
    EXPECT_LT(cost("fr", "reprise à deux"), cost("fr", "reprise … deux"));
    EXPECT_LT(cost("fr", "À la claire"), cost("fr", "· la claire"));
    EXPECT_LT(cost("it", "Santa però"), cost("cs", "Santa perň"));
    EXPECT_EQ(cost("fr", "reprise - deux") + cost::kSign - cost::kAscii, cost("fr", "reprise — deux"));
    // A sign alone after a word costs as much at the text's end as before a
    // line end.
    EXPECT_EQ(cost("fr", "reprise …\nla") - cost("fr", "reprise\nla"), cost("fr", "reprise …") - cost("fr", "reprise"));
    EXPECT_LT(cost("fr", "reprise à"), cost("fr", "reprise …"));
    // French spaces its guillemets: alone, they cost no more than a dash.
    EXPECT_EQ(cost("fr", "reprise — deux"), cost("fr", "reprise « deux"));
    EXPECT_EQ(cost("fr", "reprise — deux"), cost("fr", "reprise » deux"));
}

// A capitalized word may be a name of another language of the set: Spanish
// "Lucía" in an Italian title costs what Spanish makes of it, and a switch.
TEST(LanguageScoreTest, NamesOfTheSetsLanguages) {
    const Language western[] = {language("it"), language("es")};
    const Language central[] = {language("cs"), language("pl")};
    const long italian = languageCost(language("it"), "Santa Lucía, però", western, 2);
    EXPECT_LT(italian, cost("it", "Santa Lucía, però"));
    EXPECT_LT(italian, languageCost(language("cs"), "Santa Lucía, perň", central, 2));
    // A small word is no name.
    EXPECT_EQ(cost("it", "santa lucía"), languageCost(language("it"), "santa lucía", western, 2));
}

// CJK: kana are Japanese; Korean's common syllables are cheaper than its
// rare ones, which a misread Chinese text makes.
TEST(LanguageScoreTest, CjkClasses) {
    EXPECT_LT(cost("ja", "ふるさと"), cost("zh-Hans", "ふるさと"));
    EXPECT_LT(cost("zh-Hans", "康定情歌"), cost("ko", "영땍헙멱"));
    EXPECT_LT(cost("ko", "아리랑"), cost("zh-Hant", "嬴葬嫌"));
}

// Vietnamese is weighed in NFC: windows-1258's base letters and combining
// accents, composed, are the dictionary's letters.
TEST(LanguageScoreTest, VietnameseComposed) {
    std::string decomposed = "Ngu\xCC\x9Bo\xCC\x9B\xCC\x80i";
    ASSERT_TRUE(needsSearchForm(decomposed));
    toSearchForm(decomposed);
    EXPECT_EQ("Người", decomposed);
    EXPECT_LT(cost("vi", decomposed), cost("vi", "Ngu\xCC\x9Bo\xCC\x9B\xCC\x80i"));
}

}  // namespace
}  // namespace scan
