// auto's set of the texts seen: each text is new once, whatever its length,
// its neighbours' bytes or how far the set has grown.
#include "decode/seen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SeenTextsTest, EachTextIsNewOnce) {
    scan::SeenTexts seen;
    const std::string bytes = "abcabc";
    const std::string_view all(bytes);
    EXPECT_TRUE(seen.insert(all.substr(0, 0)));
    EXPECT_FALSE(seen.insert(all.substr(3, 0)));  // empty, elsewhere
    EXPECT_TRUE(seen.insert(all.substr(0, 3)));
    EXPECT_FALSE(seen.insert(all.substr(3, 3)));  // the same bytes, elsewhere
    EXPECT_TRUE(seen.insert(all.substr(0, 2)));   // a prefix
    EXPECT_TRUE(seen.insert(all.substr(1, 3)));
    // Past several growths: every text is found again, none twice.
    std::vector<std::string> texts;
    for (int i = 0; i < 5000; ++i) texts.push_back("text " + std::to_string(i));
    for (const std::string &text : texts) EXPECT_TRUE(seen.insert(text));
    for (const std::string &text : texts) EXPECT_FALSE(seen.insert(text));
    EXPECT_FALSE(seen.insert(all.substr(0, 3)));
    EXPECT_FALSE(seen.insert(all.substr(0, 0)));
}

}  // namespace
