// UTF-8 validation against an independent decoder, the C library's iconv,
// which takes only well-formed UTF-8: every lead byte with every second
// byte, followed by each kind of third and fourth byte or by nothing. So
// the overlong forms, the surrogates (ED A0..BF), the values above U+10FFFF
// and every cut sequence are judged by iconv, not by the rules the
// validator itself was written from.
#include "utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <iconv.h>

namespace {

class Utf32Decoder {
public:
    Utf32Decoder() : cd_(iconv_open("UTF-32LE", "UTF-8")) {}
    ~Utf32Decoder() {
        if (open()) iconv_close(cd_);
    }
    Utf32Decoder(const Utf32Decoder &) = delete;
    Utf32Decoder &operator=(const Utf32Decoder &) = delete;
    bool open() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // How many characters iconv makes of the bytes, or -1 when it takes
    // them not all as well-formed UTF-8.
    int characters(const unsigned char *bytes, std::size_t length) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(reinterpret_cast<const char *>(bytes));
        std::size_t inLeft = length;
        char out[64];
        char *at = out;
        std::size_t outLeft = sizeof out;
        if (iconv(cd_, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return -1;
        return static_cast<int>((sizeof out - outLeft) / 4);
    }

private:
    iconv_t cd_;
};

std::string hex(const unsigned char *bytes, std::size_t length) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", bytes[i]);
        out += digits;
    }
    return out;
}

TEST(Utf8OracleTest, EverySequenceAsIconvReadsIt) {
    Utf32Decoder decoder;
    ASSERT_TRUE(decoder.open()) << "iconv has no UTF-8 to UTF-32LE";
    // After the second byte: nothing, the lowest and highest continuation
    // bytes, a byte just below and just above them.
    const std::vector<int> laterBytes = {-1, 0x80, 0xBF, 0x7F, 0xC0};
    int disagreements = 0;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead) {
        for (unsigned second = 0; second <= 0xFF; ++second) {
            for (const int third : laterBytes) {
                for (const int fourth : laterBytes) {
                    if (third < 0 && fourth >= 0) continue;
                    unsigned char bytes[4] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(second)};
                    std::size_t length = 2;
                    if (third >= 0) bytes[length++] = static_cast<unsigned char>(third);
                    if (fourth >= 0) bytes[length++] = static_cast<unsigned char>(fourth);
                    // The first character's length as iconv has it: the one
                    // prefix that it reads as a single character, if any.
                    std::size_t expected = 0;
                    for (std::size_t prefix = 1; prefix <= length; ++prefix)
                        if (decoder.characters(bytes, prefix) == 1) expected = prefix;
                    const std::size_t got = scan::utf8SequenceLength(bytes, length);
                    const bool valid = decoder.characters(bytes, length) >= 0;
                    if (got != expected || scan::isValidUtf8(bytes, length) != valid) {
                        if (++disagreements <= 20)
                            ADD_FAILURE() << hex(bytes, length) << ": first character of " << got
                                          << " bytes, iconv " << expected << "; valid "
                                          << scan::isValidUtf8(bytes, length) << ", iconv " << valid;
                    }
                }
            }
        }
    }
    EXPECT_EQ(0, disagreements);
}

}  // namespace
