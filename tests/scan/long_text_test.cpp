// Long texts, decoded and written a slice at a time, against the same text
// decoded and escaped whole: at the edges of the decoder's slice, of the
// writer's slice and of the output's buffer, with characters, escapes and
// broken sequences across every slice boundary.
#include "events/held_events.h"
#include "records/lyrics.h"
#include "records/number_format.h"
#include "records/output.h"
#include "records/record_format.h"
#include "decode/text_decoder.h"
#include "utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using scan::Output;
using scan::RecordWriter;
using scan::TextDecoder;

// A seed's bytes again and again, `length` bytes in all. Every seed's length
// is odd and no divisor of a slice, so that its characters and escapes fall
// across each slice boundary at every offset in turn.
std::string repeated(const std::string &seed, std::size_t length) {
    std::string text;
    while (text.size() < length) text += seed;
    text.resize(length);
    return text;
}

struct Seed {
    const char *name;
    const char *set;  // for the decoder; null: the bytes as given, not decoded
    std::string bytes;
};

// Escapes of both formats, a C1 control, characters of two to four bytes
// and broken sequences in each set.
const Seed kSeeds[] = {
    {"raw", nullptr, "a\\\t\"\x01\xC2\x85\xE6\x97\xA5\xF0\x9F\x8E\xB5\xE6\x97\xFFz"},
    // Controls alone, each escaped to the most bytes that a byte takes.
    {"controls", nullptr, "\x01\x02\x1F"},
    {"utf8_repaired", "UTF-8", "a\\\t\"\x01\xC2\x85\xE6\x97\xA5\xF0\x9F\x8E\xB5\xE6\x97\xFFz"},
    {"latin1", "latin1", "\x85\xE9t\xE9\\\t\"\x01 caf\xE9"},
    // さ, ソ (whose second byte is 0x5C), a, \, tab, half-width ｱ, a lone lead.
    {"shift_jis", "shift_jis", "\x82\xB3\x83\x5C" "a\\\t\xB1\x82\xB3\x82"},
    // 中, U+0080 in four bytes, 𝄞 in four bytes, escapes.
    {"gb18030", "gb18030", "\xD6\xD0\x81\x30\x81\x30\x94\x32\xBE\x34 \t\\\""},
    // No byte below 0x30, where a slice could end at once: the characters
    // are told apart from the slice's start.
    {"shift_jis_dense", "shift_jis", "\x82\xB3\x83\x5C\xB1"},
    {"gb18030_dense", "gb18030", "\xD6\xD0\x81\x30\x81\x30\x94\x32\xBE\x34" "A"},
    // あい in JIS X 0208, then ASCII: its state changes across slices.
    {"iso_2022_jp", "ISO-2022-JP", "\x1B$B\x24\x22\x24\x24\x1B(Ba\t\\"},
};

// The decoder for a seed, or null where the platform lacks the set.
std::unique_ptr<TextDecoder> decoderFor(const Seed &seed) {
    auto decoder = std::make_unique<TextDecoder>();
    if (seed.set != nullptr && !decoder->open(seed.set)) return nullptr;
    return decoder;
}

class Pieces final : public scan::Utf8Sink {
public:
    void take(const char *utf8, std::size_t length) override {
        joined += std::string(utf8, length);
        largest = std::max(largest, length);
        valid = valid && scan::isValidUtf8(reinterpret_cast<const unsigned char *>(utf8), length);
    }
    std::string joined;
    std::size_t largest = 0;
    bool valid = true;
};

TEST(LongTextTest, DecodedInSlicesAsWhole) {
    constexpr std::size_t kSlice = TextDecoder::kSliceBytes;
    for (const Seed &seed : kSeeds) {
        if (seed.set == nullptr) continue;
        const auto decoder = decoderFor(seed);
        if (!decoder) continue;
        for (std::size_t length : {std::size_t{0}, kSlice - 1, kSlice, kSlice + 1, 3 * kSlice + 2,
                                   5 * TextDecoder::kPieceBytes + 1}) {
            SCOPED_TRACE(std::string(seed.name) + ", " + std::to_string(length) + " bytes");
            const std::string text = repeated(seed.bytes, length);
            const auto *data = reinterpret_cast<const unsigned char *>(text.data());
            std::string whole;
            decoder->decode(data, text.size(), whole);
            Pieces pieces;
            decoder->decodeInSlices(data, text.size(), pieces);
            EXPECT_TRUE(pieces.joined == whole) << pieces.joined.size() << " bytes, not " << whole.size();
            EXPECT_TRUE(pieces.valid) << "a piece ends inside a character";
            EXPECT_LE(pieces.largest, TextDecoder::kPieceBytes);
            // The same decoder again: no state is left from the text before.
            Pieces again;
            decoder->decodeInSlices(data, text.size(), again);
            EXPECT_TRUE(again.joined == whole);
        }
    }
}

std::string hex(const std::string &bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (char c : bytes) {
        const auto value = static_cast<unsigned char>(c);
        out += std::string{kDigits[value >> 4], kDigits[value & 0xF]};
    }
    return out;
}

// One record as the formats define it, from the whole text decoded and
// escaped at once.
std::string expectedRecord(const std::string &decoded, const std::string &raw, const std::string &encoding,
                           bool json, bool withHex) {
    std::string out;
    if (json) {
        out = "{\"file\":\"F\",\"track\":0,\"tick\":0,\"seconds\":null,\"type\":5,\"kind\":\"lyric\",\"text\":\"";
        scan::appendJsonString(out, decoded);
        out += "\",\"encoding\":\"" + encoding + '"';
        if (withHex) out += ",\"hex\":\"" + hex(raw) + '"';
        return out + "}\n";
    }
    out = "F\t0\t0\t\tlyric\t";
    scan::appendTsvField(out, decoded);
    if (withHex) out += '\t' + hex(raw);
    return out + '\n';
}

// What the writer reserves for a text of `length` bytes whose record it
// would write whole, beyond the fields: the longest escape of each byte.
std::size_t growthOf(const Seed &seed, const TextDecoder &decoder, bool json) {
    if (seed.set != nullptr && decoder.bytewise()) return 8;
    return json ? 6 : 4;
}

// Text lengths about each edge that a seed's path has: the largest record
// that the output's buffer holds whole and one byte more, the decoder's
// slice, and ends of the writer's slices.
std::vector<std::size_t> edgeLengths(const Seed &seed, const TextDecoder &decoder, bool json, bool withHex,
                                     const std::string &encoding) {
    const std::size_t prefix = json ? std::string("{\"file\":\"F\",\"track\":0,\"tick\":").size()
                                    : std::string("F\t0\t").size();
    const std::size_t named = json ? encoding.size() : 0;
    const std::size_t perByte = growthOf(seed, decoder, json) + (withHex ? 2 : 0);
    const std::size_t whole = (Output::kSize - prefix - named - scan::kRecordFieldsMost) / perByte;
    std::vector<std::size_t> lengths = {whole - 1, whole, whole + 1};
    // The hex digits alone send a record to slices: the longest whose text
    // and fields the buffer would hold without them.
    if (withHex) {
        const std::size_t textOnly = (Output::kSize - prefix - named - scan::kRecordFieldsMost) /
                                     growthOf(seed, decoder, json);
        lengths.insert(lengths.end(), {textOnly, textOnly + 1});
    }
    for (std::size_t slices : {std::size_t{16}, std::size_t{17}})
        for (std::size_t slice : {RecordWriter::kTextSlice, TextDecoder::kSliceBytes})
            lengths.insert(lengths.end(), {slices * slice - 1, slices * slice, slices * slice + 1});
    if (seed.set != nullptr && !decoder.bytewise()) {
        constexpr std::size_t kSlice = TextDecoder::kSliceBytes;
        lengths.insert(lengths.end(), {kSlice - 1, kSlice, kSlice + 1});
    }
    return lengths;
}

TEST(LongTextTest, RecordsWrittenInSlicesAsWhole) {
    for (const Seed &seed : kSeeds) {
        const auto decoder = decoderFor(seed);
        if (!decoder) continue;
        for (bool json : {false, true}) {
            for (bool withHex : {false, true}) {
                // The set that JSON names: ASCII for a text of ASCII alone, in a set
                // that reads ASCII as itself.
                const auto *seedBytes = reinterpret_cast<const unsigned char *>(seed.bytes.data());
                const std::string encoding = seed.set == nullptr                          ? "UTF-8"
                                             : decoder->keepsAscii() && scan::isAscii(seedBytes, seed.bytes.size()) ? "ASCII"
                                                                                           : decoder->name();
                for (std::size_t length : edgeLengths(seed, *decoder, json, withHex, encoding)) {
                    SCOPED_TRACE(std::string(seed.name) + (json ? " json" : " tsv") + (withHex ? " hex, " : ", ") +
                                 std::to_string(length) + " bytes");
                    const std::string text = repeated(seed.bytes, length);
                    const auto *data = reinterpret_cast<const unsigned char *>(text.data());
                    std::string decoded = text;
                    if (seed.set != nullptr) {
                        decoded.clear();
                        decoder->decode(data, text.size(), decoded);
                    }
                    std::string captured;
                    {
                        auto out = std::make_unique<Output>(-1, &captured);
                        RecordWriter writer(*out, json, withHex);
                        writer.startFile("F");
                        const scan::TextEvent event{0, 0, 5, data, text.size()};
                        // Twice: the second record starts wherever the first
                        // left the buffer.
                        for (int i = 0; i < 2; ++i) {
                            if (seed.set == nullptr) {
                                writer.write(event, scan::EventTime{}, text, "UTF-8");
                            } else {
                                std::string scratch;
                                writer.write(event, scan::EventTime{}, *decoder, scratch);
                            }
                        }
                        out->flush();
                    }
                    const std::string record = expectedRecord(decoded, text, encoding, json, withHex);
                    EXPECT_TRUE(captured == record + record)
                        << captured.size() << " bytes, not " << 2 * record.size();
                }
            }
        }
    }
}

// A slice of a long text takes a character that starts before its end
// whole, and the room it asks of the output covers that character's escape:
// a slice of controls (each escaped to four bytes, the most) that ends in a
// C1 control or a bidirectional control, whose escapes are longer than
// four bytes a byte beyond the slice, written where the output's buffer
// has just the room for the slice and little more.
TEST(LongTextTest, ASlicesLastCharacterAtTheEndOfTheOutputsRoom) {
    constexpr std::size_t kSlice = RecordWriter::kTextSlice;
    const std::string tail(5 * kSlice, '\x01');  // so long that the record is written in slices
    for (const std::string &last : {std::string("\xC2\x9F"), std::string("\xE2\x80\xAE")}) {
        for (std::size_t before = 1; before <= last.size() - 1; ++before) {
            const std::string text = std::string(kSlice - before, '\x01') + last + tail;
            const std::string record = expectedRecord(text, text, "UTF-8", false, false);
            const auto *data = reinterpret_cast<const unsigned char *>(text.data());
            // The first slice's room asked for at every fill of the buffer
            // about the one that leaves it exactly.
            const std::size_t exact = Output::kSize - kSlice * 4;
            for (std::size_t fill = exact - 64; fill <= exact + 8; ++fill) {
                SCOPED_TRACE(std::to_string(last.size()) + "-byte character, " + std::to_string(before) +
                             " before the slice's end, " + std::to_string(fill) + " bytes before");
                std::string captured;
                {
                    auto out = std::make_unique<Output>(-1, &captured);
                    out->put(std::string(fill, 'f'));
                    RecordWriter writer(*out, false, false);
                    writer.startFile("F");
                    writer.write(scan::TextEvent{0, 0, 5, data, text.size()}, scan::EventTime{}, text, "UTF-8");
                    out->flush();
                }
                ASSERT_TRUE(captured == std::string(fill, 'f') + record)
                    << captured.size() << " bytes, not " << fill + record.size();
            }
        }
    }
}

// --lyrics: a syllable of any length is one line, decoded and written out as
// it comes, with its trailing spaces dropped.
TEST(LongTextTest, LongSyllablesAreWholeLines) {
    struct Case {
        const char *name;
        const char *set;
        std::string syllable;
        std::string line;  // UTF-8, without its line end
    };
    const std::string words = repeated("sing ", 9999);  // ends in "sing"
    const std::string spaces(20000, ' ');
    const std::string japanese = repeated("\x82\xB3\x82\xAD\x82\xE7 ", 30001);  // さくら
    const Case cases[] = {
        {"LongerThanASlice", "UTF-8", words + spaces, words},
        {"SpacesBeforeAndInside", "UTF-8", spaces + "a" + spaces + "b ", spaces + "a" + spaces + "b"},
        {"C1ControlsDropped", "latin1", repeated("caf\xE9\x85 ", 12001), repeated("caf\xC3\xA9 ", 12000) + "c"},
        {"CharactersAcrossSlices", "shift_jis", japanese,
         repeated("\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89 ", 42850) + "\xE3\x81\x95\xE3\x81\x8F\xE3\x82\x89"},
        {"OnlySpaces", "UTF-8", spaces, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextDecoder decoder;
        ASSERT_TRUE(decoder.open(c.set));
        scan::HeldEvents held;
        const auto *data = reinterpret_cast<const unsigned char *>(c.syllable.data());
        held.add({0, 0, 5, data, c.syllable.size()});
        held.add({0, 1, 5, reinterpret_cast<const unsigned char *>("/end"), 4});
        std::string captured;
        {
            auto out = std::make_unique<Output>(-1, &captured);
            scan::writeLyrics(held, decoder, scan::LyricsStyle{}, *out);
            out->flush();
        }
        const std::string expected = c.line.empty() ? "end\n" : c.line + "\nend\n";
        EXPECT_TRUE(captured == expected) << captured.size() << " bytes, not " << expected.size();
    }
}

// With times, a line written out in parts keeps each syllable's tag before
// its first character but a space, across the parts.
TEST(LongTextTest, LongLinesKeepTheirTags) {
    const std::string xs(5000, 'x');
    const std::string spaces(10000, ' ');
    const std::string syllables[] = {xs, " y", spaces + "z"};
    scan::HeldEvents held;
    for (std::size_t i = 0; i < 3; ++i)
        held.add({0, static_cast<std::int64_t>(96 * i), 5,
                  reinterpret_cast<const unsigned char *>(syllables[i].data()), syllables[i].size()});
    scan::TempoMap tempo;
    tempo.start(1, 96);
    const auto stamp = [&](char open, std::int64_t tick, char close) {
        char text[40];
        char *end = scan::formatLrcTime(text, tempo.at(0, tick));
        return open + std::string(text, end) + close;
    };
    struct Case {
        scan::LyricsStyle::Times times;
        std::string out;
    };
    const Case cases[] = {
        {scan::LyricsStyle::Times::None, xs + " y" + spaces + "z\n"},
        {scan::LyricsStyle::Times::Lines, stamp('[', 0, ']') + xs + " y" + spaces + "z\n"},
        {scan::LyricsStyle::Times::Syllables, stamp('[', 0, ']') + stamp('<', 0, '>') + xs + " " +
                                                  stamp('<', 96, '>') + "y" + spaces + stamp('<', 192, '>') +
                                                  "z\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.times));
        TextDecoder decoder;
        scan::LyricsStyle style;
        style.times = c.times;
        style.tempo = &tempo;
        std::string captured;
        {
            auto out = std::make_unique<Output>(-1, &captured);
            scan::writeLyrics(held, decoder, style, *out);
            out->flush();
        }
        EXPECT_TRUE(captured == c.out) << captured.substr(0, 40) << "... " << captured.size() << " bytes, not "
                                       << c.out.size();
    }
}

}  // namespace
