// Every tempo event of a file begins with the bytes FF 51: a meta-event's
// status, then its type. A file holding no more such pairs than the tempo
// events read so far has no tempo event left to read, wherever a pair stands
// (a pair inside a text or a delta time only makes the count larger): the
// tempo map is then whole, and the time of every text from there on is
// final when it is read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scan {

class TempoMarkCount {
public:
    // The input's next bytes: a pair may be split between two calls.
    void add(const unsigned char *data, std::size_t length);
    std::uint64_t count() const { return count_; }

private:
    bool afterFF_ = false;  // the last byte added was FF
    std::uint64_t count_ = 0;
};

}  // namespace scan
