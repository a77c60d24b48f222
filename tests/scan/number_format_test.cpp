// midiscan's number formatting against the standard library's, over every
// digit count and the edges where the fast paths hand over; its seconds
// against hand-worked values and the rounding rule itself.
#include "records/number_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string decimal(std::uint64_t value) {
    char buffer[32];
    char *end = scan::formatDecimal(buffer, value);
    return std::string(buffer, end);
}

std::string reference(std::uint64_t value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Each power of ten, one below and one above it, the 32-bit edge and the
// largest value: every digit count and every hand-over between paths.
std::vector<std::uint64_t> edgeValues() {
    std::vector<std::uint64_t> values = {0, 0xFFFFFFFFu, 0x100000000u, 0x100000001u, UINT64_MAX,
                                         UINT64_MAX - 1};
    for (std::uint64_t power = 1;; power *= 10) {
        values.insert(values.end(), {power - 1, power, power + 1});
        if (power > UINT64_MAX / 10) break;
    }
    return values;
}

std::string decimal(std::uint64_t value, scan::DigitGuess &guess) {
    char buffer[32];
    char *end = scan::formatDecimal(buffer, value, guess);
    return std::string(buffer, end);
}

TEST(NumberFormatTest, DecimalMatchesToCharsAtEveryEdge) {
    for (std::uint64_t value : edgeValues()) EXPECT_EQ(decimal(value), reference(value)) << value;
}

TEST(NumberFormatTest, EveryDigitInEveryPlaceBelowAHundredMillion) {
    // Up to eight digits are split in lanes of one word: each place with
    // each digit, beside all nines and all zeros, and a prime stride.
    std::vector<std::uint64_t> values;
    for (std::uint64_t place = 1; place < 100000000; place *= 10)
        for (std::uint64_t digit = 0; digit <= 9; ++digit)
            values.insert(values.end(), {digit * place, digit * place + (place - 1),
                                         99999999 - digit * place});
    for (std::uint64_t value = 0; value < 100000000; value += 9973) values.push_back(value);
    scan::DigitGuess guess;
    for (std::uint64_t value : values) {
        ASSERT_EQ(decimal(value), reference(value)) << value;
        ASSERT_EQ(decimal(value, guess), reference(value)) << value;
    }
}

TEST(NumberFormatTest, AGuessedDigitCountIsCheckedEachTime) {
    // One guess through values that step across every count, up and down,
    // and that stay at a count for a while.
    std::vector<std::uint64_t> values = edgeValues();
    values.insert(values.end(), values.rbegin(), values.rend());
    for (std::uint64_t value = 90; value < 12000; value += 7) values.push_back(value);
    scan::DigitGuess guess;
    for (std::uint64_t value : values) {
        ASSERT_EQ(decimal(value, guess), reference(value)) << value;
        ASSERT_EQ(guess.count, reference(value).size()) << value;
    }
}

TEST(NumberFormatTest, DecimalMatchesToCharsAcrossEveryWidth) {
    // Values of each bit width, from a fixed pseudo-random sequence.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    for (unsigned width = 1; width <= 64; ++width) {
        for (int i = 0; i < 2000; ++i) {
            state = state * 6364136223846793005u + 1442695040888963407u;
            const std::uint64_t mask = width == 64 ? UINT64_MAX : (std::uint64_t{1} << width) - 1;
            const std::uint64_t value = (state >> (64 - width)) & mask;
            ASSERT_EQ(decimal(value), reference(value)) << value;
        }
    }
}

scan::EventTime exact(std::uint64_t numerator, std::uint64_t denominator) {
    scan::EventTime time;
    time.kind = scan::EventTime::Kind::Exact;
    time.numerator = numerator;
    time.denominator = denominator;
    return time;
}

// With one guess of the whole seconds' digit count throughout, as records
// are written.
scan::DigitGuess g_secondsGuess;

std::string fixed6(const scan::EventTime &time) {
    std::string buffer(340, '\0');
    char *end = scan::formatFixed6(&buffer[0], time, g_secondsGuess);
    buffer.resize(static_cast<std::size_t>(end - buffer.data()));
    return buffer;
}

constexpr std::uint64_t k2To59 = std::uint64_t{1} << 59;
constexpr std::uint64_t k2To60 = std::uint64_t{1} << 60;

TEST(NumberFormatTest, Fixed6WorkedValues) {
    // numerator / denominator microseconds, worked by hand: the nearest
    // microsecond, and a tie (exactly half way) as printf("%.6f") writes the
    // seconds' double.
    struct Case {
        std::uint64_t numerator, denominator;
        const char *out;
    };
    const Case cases[] = {
        {0, 1, "0.000000"},
        {1, 1, "0.000001"},
        {1000000, 1, "1.000000"},
        {48000000, 96, "0.500000"},        // 96 ticks at 500000 us a quarter, division 96
        {100000000, 2997 * 80, "0.000417"},  // one tick at 29.97 frames of 80: 417.08 us
        {123456789250000, 1000000, "123.456789"},
        {1, 3, "0.000000"},  // 0.33 us, down
        {2, 3, "0.000001"},  // 0.67 us, up
        {1, 4, "0.000000"},  // 0.25 us
        {3, 4, "0.000001"},  // 0.75 us
        {2999999, 3, "1.000000"},    // 999999.67 us: up into the next second
        {29999999, 3, "10.000000"},  // up into a second digit of seconds
        {UINT64_MAX, 1, "18446744073709.551615"},  // the double holds only ...550781
        {UINT64_MAX, 3, "6148914691236.517205"},   // 6148914691236517205.0 us
        {UINT64_MAX, k2To60, "0.000016"},           // 15.99999999999999999913 us
        // Either side of half a microsecond, closer than a double can tell:
        // the double of each is 5e-7 exactly as of 1 / 2.
        {k2To59 - 1, k2To60, "0.000000"},
        {k2To59 + 1, k2To60, "0.000001"},
        // Ties: the double's binary value lies a little below or above.
        {1, 2, "0.000000"},        // 4.99999999999999977e-7
        {3, 2, "0.000002"},        // 1.50000000000000004e-6
        {5, 2, "0.000003"},        // 2.50000000000000020e-6
        {2000001, 2, "1.000001"},  // 1.00000050000000007
        {5 * k2To60 + k2To59, k2To60, "0.000005"},  // 5.49999999999999986e-6
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.numerator) + " / " + std::to_string(c.denominator));
        const scan::EventTime time = exact(c.numerator, c.denominator);
        EXPECT_EQ(c.out, fixed6(time));
        char alone[400];
        EXPECT_EQ(c.out, std::string(alone, scan::formatFixed6(alone, time)));
    }
}

__extension__ typedef unsigned __int128 Wide;

// Whether `out` is numerator / denominator microseconds rounded as a time is
// written: whole seconds without leading zeros, a point and six decimals, whose
// microseconds lie less than half a microsecond from the exact value, or, at a
// tie, as printf("%.6f") writes the seconds' double (which, past 2^53
// microseconds, may lie further off).
::testing::AssertionResult isRounded(const std::string &out, const scan::EventTime &time) {
    const std::size_t point = out.find('.');
    const bool digitsOnly = out.find_first_not_of("0123456789.") == std::string::npos;
    if (point == std::string::npos || point == 0 || !digitsOnly || out.size() != point + 7 ||
        out.find('.', point + 1) != std::string::npos || (out[0] == '0' && point > 1))
        return ::testing::AssertionFailure() << "\"" << out << "\" is not seconds with six decimals";
    Wide micros = 0;
    for (char c : out)
        if (c != '.') micros = micros * 10 + static_cast<unsigned>(c - '0');
    const Wide n = time.numerator, d = time.denominator;
    const Wide product = micros * d;
    const Wide distance = product > n ? product - n : n - product;
    if (2 * (n % d) == d) {
        char printed[400];
        std::snprintf(printed, sizeof printed, "%.6f", time.seconds());
        if (out == printed) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "a tie gives \"" << out << "\", printf \"" << printed << "\"";
    }
    if (2 * distance < d) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << out << "\" is not the nearest microsecond";
}

TEST(NumberFormatTest, Fixed6RoundsTheExactFraction) {
    // Divisions of the ticks per quarter note that files use, SMPTE's (29.97
    // frames a second at 80 ticks a frame), and the largest denominators.
    const std::vector<std::uint64_t> denominators = {
        1, 2, 3, 24, 96, 192, 384, 480, 960, 1000, 32767, 2997 * 80, (std::uint64_t{1} << 52) - 1,
        std::uint64_t{1} << 52, std::uint64_t{1} << 60};
    std::vector<std::uint64_t> numerators = edgeValues();
    // Small numbers, large ones either side of 2^52 (where a double stops
    // holding every integer), and either side of a large round value.
    for (std::uint64_t base : {std::uint64_t{0}, std::uint64_t{1} << 52, std::uint64_t{123456789} << 20})
        for (std::uint64_t offset = 0; offset < 8; ++offset) numerators.insert(numerators.end(), {base + offset, base - offset});
    std::uint64_t state = 12345;
    for (int i = 0; i < 3000; ++i) {
        state = state * 6364136223846793005u + 1442695040888963407u;
        numerators.push_back(state >> (state % 64));
    }
    for (std::uint64_t denominator : denominators)
        for (std::uint64_t numerator : numerators) {
            const scan::EventTime time = exact(numerator, denominator);
            ASSERT_TRUE(isRounded(fixed6(time), time)) << numerator << " / " << denominator;
            // The same time as a multiple: the tie cases of each denominator.
            if (numerator < UINT64_MAX / 2 / denominator) {
                const scan::EventTime tie = exact(numerator * denominator * 2 + denominator, denominator * 2);
                ASSERT_TRUE(isRounded(fixed6(tie), tie)) << tie.numerator << " / " << tie.denominator;
            }
        }
}

TEST(NumberFormatTest, Fixed6OfAnApproximateTimeIsPrintfs) {
    for (double seconds : {0.0, 0.0000005, 0.0000015, 1.5, 123456.7890125, 1e300}) {
        scan::EventTime time;
        time.kind = scan::EventTime::Kind::Approximate;
        time.approximate = seconds;
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
        EXPECT_EQ(fixed6(time), buffer) << seconds;
        std::string alone(340, '\0');
        alone.resize(static_cast<std::size_t>(scan::formatFixed6(&alone[0], time) - alone.data()));
        EXPECT_EQ(alone, buffer) << seconds;
    }
}

std::string lrcTime(const scan::EventTime &time) {
    char buffer[40];
    return std::string(buffer, scan::formatLrcTime(buffer, time));
}

scan::EventTime approximate(double seconds) {
    scan::EventTime time;
    time.kind = scan::EventTime::Kind::Approximate;
    time.approximate = seconds;
    return time;
}

TEST(NumberFormatTest, LrcTimeRoundsDownToHundredths) {
    struct Case {
        scan::EventTime time;
        const char *text;
    };
    const Case cases[] = {
        {exact(0, 96), "00:00.00"},
        // A hair below a hundredth, and on it: 0.29 s is 29 * 10^4 us.
        {exact(290000 * 96 - 1, 96), "00:00.28"},
        {exact(290000 * 96, 96), "00:00.29"},
        {exact(59999999, 1), "00:59.99"},
        {exact(60000000, 1), "01:00.00"},
        {exact(std::uint64_t{599999999} * 3 + 2, 3), "09:59.99"},
        // Minutes run on past 59, in as many digits as they need.
        {exact(std::uint64_t{3725500000}, 1), "62:05.50"},
        {exact(std::uint64_t{6000} * 60000000, 1), "6000:00.00"},
        {exact(UINT64_MAX, 1), "307445734561:49.55"},
        // The largest denominator (SMPTE 29.97 frames at 255 ticks a frame)
        // beside the largest numerator: no product of the two is formed.
        {exact(UINT64_MAX, 2997 * 255), "402292:08.47"},
        {approximate(3725.509), "62:05.50"},
        {approximate(1e300), "18446744073709551615:00.00"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.text, lrcTime(c.time)) << c.time.numerator << " / " << c.time.denominator;
}

}  // namespace

