// Every control character, through both escapers and both writers of a
// record, against a table written out here: each C0 control, DEL, each C1
// control, the line and paragraph separators and the bidirectional
// controls, with their neighbours that stay as they are.
#include "decode/text_decoder.h"
#include "events/text_event.h"
#include "field_escape.h"
#include "records/output.h"
#include "records/record_format.h"
#include "time/event_time.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string utf8(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

std::string uEscape(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(code));
    return text;
}

bool isLayoutControl(char32_t code) {
    return code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// What a TSV field holds for one character.
std::string tsvOf(char32_t code) {
    switch (code) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: break;
    }
    if (code < 0x20 || code == 0x7F) {
        char text[16];
        std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(code));
        return text;
    }
    if ((code >= 0x80 && code <= 0x9F) || isLayoutControl(code)) return uEscape(code);
    return utf8(code);
}

// What the inside of a JSON string holds for one character.
std::string jsonOf(char32_t code) {
    switch (code) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\\': return "\\\\";
    case '"': return "\\\"";
    default: break;
    }
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || isLayoutControl(code)) return uEscape(code);
    return utf8(code);
}

// U+0000 to U+00FF (every C0 and C1 control, and the letters about them),
// and U+2020 to U+206F (the separators, the bidirectional controls and
// what lies between and around them).
std::vector<char32_t> tableCodes() {
    std::vector<char32_t> codes;
    for (char32_t code = 0; code <= 0xFF; ++code) codes.push_back(code);
    for (char32_t code = 0x2020; code <= 0x206F; ++code) codes.push_back(code);
    return codes;
}

std::string escapedTsv(const std::string &text) {
    std::string out(text.size() * scan::kTsvGrowth, '\0');
    out.resize(static_cast<std::size_t>(scan::escapeTsv(&out[0], text) - out.data()));
    return out;
}

std::string escapedJson(const std::string &text) {
    std::string out(text.size() * scan::kJsonGrowth, '\0');
    out.resize(static_cast<std::size_t>(scan::escapeJson(&out[0], text) - out.data()));
    return out;
}

TEST(EscapeTableTest, EachCharacterAloneAndBetweenLetters) {
    for (const char32_t code : tableCodes()) {
        SCOPED_TRACE("U+" + uEscape(code).substr(2));
        const std::string character = utf8(code);
        EXPECT_EQ(tsvOf(code), escapedTsv(character));
        EXPECT_EQ(jsonOf(code), escapedJson(character));
        EXPECT_EQ("a" + tsvOf(code) + "b", escapedTsv("a" + character + "b"));
        EXPECT_EQ("a" + jsonOf(code) + "b", escapedJson("a" + character + "b"));
    }
}

// The whole table as one text, escaped in two parts cut at every byte: a
// part takes a character that starts before its stop whole.
TEST(EscapeTableTest, TheWholeTableInTwoPartsAtEveryCut) {
    std::string text;
    std::string tsv;
    std::string json;
    for (const char32_t code : tableCodes()) {
        text += utf8(code);
        tsv += tsvOf(code);
        json += jsonOf(code);
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::string out(text.size() * scan::kJsonGrowth + scan::kPartOvershoot * scan::kJsonGrowth, '\0');
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        for (const bool asJson : {false, true}) {
            std::size_t at = 0;
            char *end = &out[0];
            for (const std::size_t stop : {cut, text.size()}) {
                if (stop < at) continue;
                end = asJson ? scan::escapeJsonPart(end, bytes, at, stop, text.size())
                             : scan::escapeTsvPart(end, bytes, at, stop, text.size());
            }
            EXPECT_EQ(text.size(), at);
            EXPECT_EQ(asJson ? json : tsv, std::string(out.data(), end)) << (asJson ? "JSON" : "TSV");
        }
    }
}

// One record of `text`, as the writer writes it: UTF-8 as it stands, or
// decoded from `set`.
std::string record(const std::string &text, bool json, const char *set, bool hex = false) {
    std::string captured;
    auto out = std::make_unique<scan::Output>(-1, &captured);
    scan::RecordWriter writer(*out, json, hex);
    writer.startFile("F");
    const scan::TextEvent event{0, 0, 1, reinterpret_cast<const unsigned char *>(text.data()), text.size()};
    if (set == nullptr) {
        writer.write(event, scan::EventTime{}, text, "UTF-8");
    } else {
        scan::TextDecoder decoder;
        EXPECT_TRUE(decoder.open(set));
        std::string scratch;
        writer.write(event, scan::EventTime{}, decoder, scratch);
    }
    out->flush();
    return captured;
}

std::string tsvRecord(const std::string &field) { return "F\t0\t0\t\ttext\t" + field + "\n"; }

std::string jsonRecord(const std::string &inside, const std::string &encoding) {
    return "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":null,\"type\":1,\"kind\":\"text\",\"text\":\"" +
           inside + "\",\"encoding\":\"" + encoding + "\"}\n";
}

// The records: each character in a UTF-8 text, and each byte 0x80-0xFF in
// Latin-1, which the writer escapes from a table of its own per byte.
TEST(EscapeTableTest, EachCharacterInARecord) {
    for (const char32_t code : tableCodes()) {
        SCOPED_TRACE("U+" + uEscape(code).substr(2));
        const std::string text = "x" + utf8(code);
        EXPECT_EQ(tsvRecord("x" + tsvOf(code)), record(text, false, nullptr));
        EXPECT_EQ(jsonRecord("x" + jsonOf(code), "UTF-8"), record(text, true, nullptr));
        if (code < 0x80 || code > 0xFF) continue;
        const std::string latin1 = {'x', static_cast<char>(code)};
        EXPECT_EQ(tsvRecord("x" + tsvOf(code)), record(latin1, false, "latin1"));
        EXPECT_EQ(jsonRecord("x" + jsonOf(code), "ISO-8859-1"), record(latin1, true, "latin1"));
    }
}

// As record(), through the writer's test of a set of one byte per
// character: empty where the writer gave the record up.
std::string recordIfRead(const std::string &text, bool json, bool hex, const char *set) {
    std::string captured;
    auto out = std::make_unique<scan::Output>(-1, &captured);
    scan::RecordWriter writer(*out, json, hex);
    writer.startFile("F");
    const scan::TextEvent event{0, 0, 1, reinterpret_cast<const unsigned char *>(text.data()), text.size()};
    scan::TextDecoder decoder;
    EXPECT_TRUE(decoder.open(set));
    const bool read = writer.writeIfRead(event, scan::EventTime{}, decoder);
    out->flush();
    EXPECT_EQ(read, !captured.empty());
    return captured;
}

// Each byte, alone and at the start, middle and end of a text, beside the
// longest escaped forms (a C0 control's, six characters in JSON): the
// records that the test lets through are the plain writer's, and a byte
// that decodes to U+FFFD (windows-1252 has five) gives its record up
// wherever it stands. TSV with and without hex digits, and JSON.
TEST(EscapeTableTest, EachByteThroughTheTestOfTheSet) {
    const std::string kReplacement = "\xEF\xBF\xBD";
    for (const char *set : {"windows-1252", "latin1"}) {
        for (unsigned value = 0; value <= 0xFF; ++value) {
            const std::string byte(1, static_cast<char>(value));
            for (const std::string &text : {byte, byte + "ab", "a" + byte + "b", "ab" + byte,
                                            "\x01" + byte + "\x1F", byte + "\x01\x01\x01"}) {
                for (const bool json : {false, true}) {
                    for (const bool hex : {false, true}) {
                        SCOPED_TRACE(std::string(set) + " byte " + std::to_string(value) + " in " +
                                     std::to_string(text.size()) + (json ? " JSON" : " TSV") +
                                     (hex ? " hex" : ""));
                        const std::string plain = record(text, json, set, hex);
                        const bool unread = plain.find(kReplacement) != std::string::npos;
                        EXPECT_EQ(unread ? std::string() : plain, recordIfRead(text, json, hex, set));
                    }
                }
            }
        }
    }
}

// ASCII is every byte below 0x80: each byte alone, after ASCII letters, and
// beside every other byte, 0x80 itself included.
TEST(EscapeTableTest, AsciiIsEveryByteBelow0x80) {
    for (unsigned value = 0; value <= 0xFF; ++value) {
        SCOPED_TRACE(value);
        const unsigned char alone[1] = {static_cast<unsigned char>(value)};
        EXPECT_EQ(value < 0x80, scan::isAscii(alone, 1));
        const unsigned char text[4] = {'a', 'b', static_cast<unsigned char>(value), 0x7F};
        EXPECT_EQ(value < 0x80, scan::isAscii(text, sizeof text));
        for (unsigned other = 0; other <= 0xFF; ++other) {
            const unsigned char pair[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(other)};
            if (scan::isAscii(pair, 2) != (value < 0x80 && other < 0x80)) {
                ADD_FAILURE() << "bytes " << value << ", " << other;
                return;
            }
        }
    }
}

// The test goes eight bytes a step, then byte by byte: one byte at or above
// 0x80 at each offset of texts of up to five steps, from every alignment,
// is found wherever it stands, and so is its absence.
TEST(EscapeTableTest, AsciiTestFindsAHighByteAtEveryOffset) {
    unsigned char bytes[48];
    for (std::size_t start = 0; start < 8; ++start) {
        for (std::size_t length = 0; length + start <= sizeof bytes; ++length) {
            std::fill(std::begin(bytes), std::end(bytes), static_cast<unsigned char>('a'));
            const unsigned char *text = bytes + start;
            // High bytes just outside the text must not count.
            if (start > 0) bytes[start - 1] = 0x80;
            if (start + length < sizeof bytes) bytes[start + length] = 0xFF;
            ASSERT_TRUE(scan::isAscii(text, length)) << start << " " << length;
            for (std::size_t at = 0; at < length; ++at) {
                for (const unsigned high : {0x80u, 0xC3u, 0xFFu}) {
                    bytes[start + at] = static_cast<unsigned char>(high);
                    ASSERT_FALSE(scan::isAscii(text, length)) << start << " " << length << " " << at;
                    bytes[start + at] = 0x7F;
                    ASSERT_TRUE(scan::isAscii(text, length)) << start << " " << length << " " << at;
                }
            }
        }
    }
}

}  // namespace
