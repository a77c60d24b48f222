// Times as the record formats write them, straight into a buffer.
#pragma once

#include "time/event_time.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace scan {

// The count of digits that a number is first tried with, kept from one call
// to the next: numbers that grow slowly mostly have the count of the one
// before.
struct DigitGuess {
    std::size_t count = 1;  // 1 to 20
};

// The seconds with six digits after the point, as printf's %.6f writes
// them. Needs room for 330 characters (the longest double); returns the end.
char *formatFixed6(char *out, const EventTime &time);
// Inline (below), as formatDecimal() is: one of the fields of every record.
inline char *formatFixed6(char *out, const EventTime &time, DigitGuess &guess);

// The shortest text that reads back as the seconds' double, with ".0" after
// a whole number, so that JSON shows a number with a fraction. Needs room
// for 32.
char *formatShortest(char *out, const EventTime &time);

// The time as LRC writes it, "mm:ss.xx": rounded down to hundredths of a
// second, the minutes in two digits or as many more as they need. The time
// must be defined. Needs room for 32.
char *formatLrcTime(char *out, const EventTime &time);

// A whole number in decimal; needs room for 20 characters (bytes past the
// number may be written).
char *formatDecimal(char *out, std::uint64_t value);

namespace number_format_detail {

// 10^(n - 1) at n, the least number of n digits, for n from 1 to 20; 0 below
// them and 2^64 - 1 above (2^64 - 1 itself is then counted each time).
inline constexpr auto kPowers = [] {
    std::array<std::uint64_t, 22> powers{};
    std::uint64_t power = 1;
    for (std::size_t n = 1; n <= 20; ++n, power *= 10) powers[n] = power;
    powers[21] = ~std::uint64_t{0};
    return powers;
}();

// `value` below 10^8 as eight digits with leading zeros, the first in the
// lowest byte: the halves, quarters and digits are split in lanes of one
// word, each by a product in place of a division (exact in these ranges).
constexpr std::uint64_t eightDigits(std::uint32_t value) {
    const std::uint64_t halves = (value / 10000) | (std::uint64_t{value % 10000} << 32);
    const std::uint64_t hundreds = (halves * 5243 >> 19) & 0x0000007F0000007Fu;
    const std::uint64_t quarters = hundreds | ((halves - hundreds * 100) << 16);
    const std::uint64_t tens = (quarters * 103 >> 10) & 0x000F000F000F000Fu;
    const std::uint64_t digits = tens | ((quarters - tens * 10) << 8);
    return digits | 0x3030303030303030u;
}

// "00" to "99": two digits at a time.
inline constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

inline char *twoDigits(char *out, std::uint32_t value) {
    std::memcpy(out, &kDigitPairs[2 * value], 2);
    return out + 2;
}

// formatFixed6() of a time that is not exact, or a tie between two
// microseconds: through the double.
char *formatFixed6Other(char *out, const EventTime &time);

// formatDecimal() where the guess fails or the number is longer than eight.
char *formatDecimalOther(char *out, std::uint64_t value, DigitGuess &guess);

}  // namespace number_format_detail

// Inline: two or three numbers of every record, where a call costs about
// as much as the digits.
inline char *formatDecimal(char *out, std::uint64_t value, DigitGuess &guess) {
    using namespace number_format_detail;
    // A branch on the guess, which holds nearly always, lets the processor
    // place the next field before the value is even known; a count computed
    // from the value would make every later store of the record (and of the
    // next) wait for it.
    const std::size_t count = guess.count;
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (count <= 8 && value >= kPowers[count] && value < kPowers[count + 1]) {
        // All eight in one store, the leading zeros shifted out; the bytes
        // past the number are written over by what follows it.
        const std::uint64_t digits = eightDigits(static_cast<std::uint32_t>(value)) >> (8 * (8 - count));
        std::memcpy(out, &digits, sizeof digits);
        return out + count;
    }
#endif
    return formatDecimalOther(out, value, guess);
}

inline char *formatFixed6(char *out, const EventTime &time, DigitGuess &guess) {
    using namespace number_format_detail;
    if (time.kind == EventTime::Kind::Exact) {
        // Rounded to whole microseconds from the exact fraction; a tie is
        // left to the double, rounded as printf rounds it. A plain division
        // measured quicker here than an estimate through a double and its
        // corrections.
        // The remainder from the quotient: the compiler otherwise divides twice.
        std::uint64_t micros = time.numerator / time.denominator;
        const std::uint64_t remainder = time.numerator - micros * time.denominator;
        const std::uint64_t rest = time.denominator - remainder;  // 2r against d, without overflow
        if (remainder != rest) {
            micros += remainder > rest ? 1 : 0;
            const std::uint64_t whole = micros / 1000000;
            auto fraction = static_cast<std::uint32_t>(micros % 1000000);
            out = formatDecimal(out, whole, guess);
            *out++ = '.';
            out = twoDigits(out, fraction / 10000);
            out = twoDigits(out, fraction / 100 % 100);
            return twoDigits(out, fraction % 100);
        }
    }
    return formatFixed6Other(out, time);
}

}  // namespace scan
