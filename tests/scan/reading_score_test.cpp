// The weighing of decoded texts: each rule, as the better and the worse of
// two readings of the same bytes.
#include "decode/reading_score.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Readings {
    const char *rule;
    const char *better;
    const char *worse;
};

const Readings kReadings[] = {
    {"a symbol inside a word", "Fläche", "Fl„che"},
    {"an apostrophe inside a word reads as a letter would", "you’re", "youÆre"},
    {"a capital after a small letter", "mélodie", "mÚlodie"},
    {"an accented capital before a small letter", "Séquencage", "SÚquencage"},
    {"a letter of another alphabet in a word", "Café", "Cafй"},
    {"a combining mark after a letter", "A\xCC\x81O LU\xCC\xA3\x41", "AìO LUòA"},
    {"a combining mark after no letter", "a Þing", "a \xCC\x83ing"},
    {"letters that few languages write", "ĐƯ", "ÐÝ"},
    {"accented Latin letters run together", "Привет", "Ïðèâåò"},
    {"a final sigma inside a word", "παιδιά", "ςαιδιά"},
    {"a replacement character", "Krüger", "Kr\xEF\xBF\xBDger"},
    {"a C1 control", "“quoted”", "\xC2\x93quoted\xC2\x94"},
    {"a sign texts are written with", "Copyright ©", "Copyright й"},
    {"a Chinese character against a small Latin letter", "Raphaël", "Rapha瑛"},
};

TEST(ReadingScoreTest, TheBetterReadingScoresHigher) {
    for (const Readings &r : kReadings) {
        SCOPED_TRACE(r.rule);
        EXPECT_GT(scan::readingScore(r.better), scan::readingScore(r.worse)) << r.better << " / " << r.worse;
    }
}

// Only the set's own block counts: the same bytes, divided by another set,
// mostly fall outside it.
TEST(ReadingScoreTest, CommonBlocks) {
    using scan::CommonBlock;
    struct Case {
        const char *bytes;
        CommonBlock block;
        long score;
    };
    const Case cases[] = {
        {"\x82\xB3\x82\xAD\x82\xE7", CommonBlock::ShiftJis, 18},  // さくら
        {"\x82\xB3\x82\xAD\x82\xE7", CommonBlock::Gb, 0},
        {"\xB9\x43\xBC\xD6\xB3\xF5", CommonBlock::Big5, 18},      // 遊樂場
        {"\xB9\x43\xBC\xD6\xB3\xF5", CommonBlock::Gb, 12},
        {"\xBE\xC6\xB8\xAE", CommonBlock::Korean, 12},            // 아리
        {"\xA4\xA2\xB0\xA1", CommonBlock::EucJp, 12},             // あ亜
        {"\x81\x30\x81\x30\xB0\xA1", CommonBlock::Gb, 6},         // a four-byte sequence, then 啊
        {"Caf\xE9", CommonBlock::None, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::string bytes = c.bytes;
        EXPECT_EQ(c.score, scan::commonBlockScore(c.block, reinterpret_cast<const unsigned char *>(bytes.data()),
                                                  bytes.size()));
    }
}

}  // namespace
