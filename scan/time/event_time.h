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

// Both times of one file (exact times share their denominator): is `a`
// after `b`?
inline bool isLater(const EventTime &a, const EventTime &b) {
    if (a.kind == EventTime::Kind::Exact && b.kind == EventTime::Kind::Exact && a.denominator == b.denominator)
        return a.numerator > b.numerator;
    return a.seconds() > b.seconds();
}

// `time` and `microseconds` more, exact while 64 bits hold it.
inline EventTime plusMicroseconds(EventTime time, std::uint64_t microseconds) {
    if (time.kind == EventTime::Kind::Exact) {
        const std::uint64_t room = ~std::uint64_t{0} - time.numerator;
        if (time.denominator <= (std::uint64_t{1} << 32) && microseconds <= (std::uint64_t{1} << 31) &&
            microseconds * time.denominator <= room) {
            time.numerator += microseconds * time.denominator;
            return time;
        }
        time.approximate = time.seconds();
        time.kind = EventTime::Kind::Approximate;
    }
    time.approximate += double(microseconds) / 1e6;
    return time;
}

}  // namespace scan
