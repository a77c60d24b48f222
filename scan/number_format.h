// Times as the record formats write them, straight into a buffer.
#pragma once

#include "tempo_map.h"

#include <cstdint>

namespace scan {

// The seconds with six digits after the point, as printf's %.6f writes
// them. Needs room for 330 characters (the longest double); returns the end.
char *formatFixed6(char *out, const EventTime &time);

// The shortest text that reads back as the seconds' double, with ".0" after
// a whole number, so that JSON shows a number with a fraction. Needs room
// for 32.
char *formatShortest(char *out, const EventTime &time);

// A whole number in decimal; needs room for 20 characters.
char *formatDecimal(char *out, std::uint64_t value);

}  // namespace scan
