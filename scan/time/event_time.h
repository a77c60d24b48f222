// An event's time in seconds, as the tempo map gives it and the number
// formats write it: an exact fraction wherever 64 bits hold it.
#pragma once

#include <cstdint>

namespace scan {

struct EventTime {
    enum class Kind { Undefined, Exact, Approximate };
    Kind kind = Kind::Undefined;
    // Exact: the time is numerator / denominator microseconds.
    std::uint64_t numerator = 0;
    std::uint64_t denominator = 1;
    // Approximate (a sum past 64 bits): the seconds as a double.
    double approximate = 0;

    bool defined() const { return kind != Kind::Undefined; }
    double seconds() const {
        return kind == Kind::Exact ? double(numerator) / (double(denominator) * 1e6) : approximate;
    }
};

}  // namespace scan
