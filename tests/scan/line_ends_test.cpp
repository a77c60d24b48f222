// Line ends counted in runs (each track's syllables, as the texts are read)
// and joined, or syllable by syllable into one count: the same as one count
// over the bytes in order, wherever they are cut, a CR LF cut in two
// included, whether a piece holds a line end or not.
#include "records/line_ends.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

scan::LineEnds endsOf(std::string_view bytes) {
    scan::LineEndCount count;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    count.add(data, bytes.size(), scan::holdsLineEnd(data, bytes.size()));
    return count.ends();
}

void add(scan::LineEndCount &count, std::string_view bytes) {
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    count.add(data, bytes.size(), scan::holdsLineEnd(data, bytes.size()));
}

scan::LineEndCount runOf(std::string_view bytes) {
    scan::LineEndCount count;
    add(count, bytes);
    return count;
}

TEST(LineEndTest, OneCountOverTheBytesTellsTheFilesHabit) {
    using scan::LineEnds;
    const struct {
        const char *bytes;
        LineEnds ends;
    } cases[] = {
        {"", LineEnds::EachEndsALine},          {"la\nlu\n", LineEnds::EachEndsALine},
        {"la\r\nlu\r\n", LineEnds::EachEndsALine}, {"la\rlu\r", LineEnds::EachEndsALine},
        {"la\rlu\nli", LineEnds::CrLineLfVerse},  {"\nla\r", LineEnds::CrLineLfVerse},
        {"la\r\n\rlu\n", LineEnds::CrLineLfVerse}, {"\r\nla\r\n", LineEnds::EachEndsALine},
    };
    for (const auto &c : cases) EXPECT_EQ(c.ends, endsOf(c.bytes)) << c.bytes;
}

TEST(LineEndTest, RunsJoinedAsTheirBytesInOrder) {
    const std::string texts[] = {"la\r\nlu\r\n", "la\rlu\nli", "\nla\r", "\r\n\r\n", "a\r", "\n", "\r",
                                 "la\r\n\rlu\n", "\n\r", "x\ny\r\nz", ""};
    for (const std::string &whole : texts) {
        const scan::LineEnds expected = endsOf(whole);
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            for (std::size_t second = cut; second <= whole.size(); ++second) {
                scan::LineEndCount joined = runOf(std::string_view(whole).substr(0, cut));
                joined.append(runOf(std::string_view(whole).substr(cut, second - cut)));
                joined.append(runOf(std::string_view(whole).substr(second)));
                EXPECT_EQ(expected, joined.ends()) << "cut at " << cut << " and " << second << " of "
                                                   << ::testing::PrintToString(whole);
                // And as syllables added to one count, one after another.
                scan::LineEndCount added;
                add(added, std::string_view(whole).substr(0, cut));
                add(added, std::string_view(whole).substr(cut, second - cut));
                add(added, std::string_view(whole).substr(second));
                EXPECT_EQ(expected, added.ends()) << "syllables cut at " << cut << " and " << second << " of "
                                                  << ::testing::PrintToString(whole);
            }
        }
    }
}

}  // namespace
