#include "records/number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace scan {

namespace {

using number_format_detail::kDigitPairs;
using number_format_detail::twoDigits;

// The number of decimal digits of `value`, at least one.
std::size_t digitCount(std::uint64_t value) {
    if (value < 100000000) {
        if (value < 10000) return value < 100 ? (value < 10 ? 1 : 2) : (value < 1000 ? 3 : 4);
        return value < 1000000 ? (value < 100000 ? 5 : 6) : (value < 10000000 ? 7 : 8);
    }
    std::size_t count = 9;
    for (std::uint64_t bound = 1000000000; count < 20 && value >= bound; bound *= 10) ++count;
    return count;
}

}  // namespace

char *number_format_detail::formatDecimalOther(char *out, std::uint64_t value, DigitGuess &guess) {
    std::size_t count = guess.count;
    if (value < kPowers[count] || value >= kPowers[count + 1]) {
        count = digitCount(value);
        guess.count = count;
    }
#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (count <= 8) {
        const std::uint64_t digits = eightDigits(static_cast<std::uint32_t>(value)) >> (8 * (8 - count));
        std::memcpy(out, &digits, sizeof digits);
        return out + count;
    }
#endif
    char *at = out + count;
    // Below 2^32 (nearly always) the divisions by 100 are 32-bit products.
    while (value > 0xFFFFFFFFu) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[2 * (value % 100)], 2);
        value /= 100;
    }
    auto small = static_cast<std::uint32_t>(value);
    while (small >= 100) {
        at -= 2;
        std::memcpy(at, &kDigitPairs[2 * (small % 100)], 2);
        small /= 100;
    }
    if (small >= 10) {
        std::memcpy(at - 2, &kDigitPairs[2 * small], 2);
    } else {
        at[-1] = static_cast<char>('0' + small);
    }
    return out + count;
}

char *formatDecimal(char *out, std::uint64_t value) {
    DigitGuess guess;
    return formatDecimal(out, value, guess);
}

char *number_format_detail::formatFixed6Other(char *out, const EventTime &time) {
    return std::to_chars(out, out + 330, time.seconds(), std::chars_format::fixed, 6).ptr;
}

char *formatFixed6(char *out, const EventTime &time) {
    DigitGuess guess;
    return formatFixed6(out, time, guess);
}

char *formatShortest(char *out, const EventTime &time) {
    char *const start = out;
    out = std::to_chars(out, out + 32, time.seconds()).ptr;
    bool whole = true;
    for (const char *at = start; at != out; ++at)
        if (*at == '.' || *at == 'e' || *at == 'n' || *at == 'i') whole = false;
    if (whole) {
        std::memcpy(out, ".0", 2);
        out += 2;
    }
    return out;
}

char *formatLrcTime(char *out, const EventTime &time) {
    std::uint64_t minutes = 0;
    std::uint32_t hundredths = 0;  // within the minute
    if (time.kind == EventTime::Kind::Exact) {
        // Rounded down twice, to microseconds and then to hundredths: the same
        // as rounding the fraction down once, and the product of the
        // denominator and 10^4 is never formed.
        const std::uint64_t all = time.numerator / time.denominator / 10000;
        minutes = all / 6000;
        hundredths = static_cast<std::uint32_t>(all % 6000);
    } else {
        // Past 64 bits of the exact sum: hundredths of seconds may not fit in
        // 64 bits, so the minutes are split off first.
        const double seconds = time.seconds() > 0 ? time.seconds() : 0;
        // (Minutes past 64 bits, a time no file reaches, are written as the
        // most that 64 bits hold.)
        const double whole = std::floor(seconds / 60);
        minutes = ~std::uint64_t{0};
        if (whole < 18446744073709551616.0) {
            minutes = static_cast<std::uint64_t>(whole);
            const double rest = std::floor((seconds - whole * 60) * 100);
            hundredths = rest <= 0 ? 0 : rest >= 5999 ? 5999 : static_cast<std::uint32_t>(rest);
        }
    }
    if (minutes < 10) *out++ = '0';
    out = formatDecimal(out, minutes);
    *out++ = ':';
    out = twoDigits(out, hundredths / 100);
    *out++ = '.';
    return twoDigits(out, hundredths % 100);
}

}  // namespace scan
