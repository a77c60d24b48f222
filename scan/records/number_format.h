// Times as the record formats write them, straight into a buffer.
#pragma once

#include "time/event_time.h"

#include <cstddef>
#include <cstdint>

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
char *formatFixed6(char *out, const EventTime &time, DigitGuess &guess);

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
char *formatDecimal(char *out, std::uint64_t value, DigitGuess &guess);

}  // namespace scan
