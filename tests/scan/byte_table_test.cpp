// A set of one byte per character, none of whose characters NFC may change,
// is bytewise: a text of it decodes to its bytes' texts one after another,
// which the records and the lyrics write from the byte table. Sets with
// lead bytes or with marks that NFC joins are not.
#include "decode/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using scan::TextDecoder;

// Every byte, each also beside ASCII and beside the byte before it.
std::string everyByte() {
    std::string text;
    for (unsigned value = 0; value < 256; ++value) {
        text += static_cast<char>(value);
        text += 'a';
        text += static_cast<char>(value);
        text += static_cast<char>(value ^ 0x41);
    }
    return text;
}

TEST(ByteTableTest, ATextIsItsBytesTexts) {
    const std::string text = everyByte();
    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
    struct Case {
        const char *set;
        bool bytewise;
    };
    const Case cases[] = {{"windows-1252", true}, {"windows-1251", true}, {"KOI8-R", true}, {"IBM437", true},
                          {"macintosh", true},    {"ISO-8859-7", true},   {"windows-1255", false},
                          {"windows-1258", false}, {"ISO-8859-11", false}, {"Shift_JIS", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        TextDecoder decoder;
        if (!decoder.open(c.set)) continue;  // a set the platform lacks
        EXPECT_EQ(c.bytewise, decoder.bytewise());
        if (!decoder.bytewise()) continue;
        std::string decoded;
        decoder.decode(data, text.size(), decoded);
        std::string joined;
        for (char byte : text) joined += decoder.byteText(static_cast<unsigned char>(byte));
        EXPECT_EQ(decoded, joined);
    }
}

}  // namespace
