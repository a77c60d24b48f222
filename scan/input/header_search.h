// The stretch of leading bytes in which the header tag is looked for.
//
// The reader, told to skip what stands ahead of the header, slides over the
// input until it finds "MThd" or the input ends: over /dev/zero it would
// never end, and a large file that is no MIDI would be read to its end. The
// scan bounds the search: the tag must begin within the first
// kMostLeadingBytes bytes. Past them the reader is shown the end of the
// input, and fails with its own message for a missing header.
//
// The bound is applied to the byte window that the reader takes its bytes
// from, never per byte: a window is cut short at the bound, and when the
// reader has taken it, the bytes it took are searched for the tag once. A
// tag found lifts the bound for the rest of the input.
#pragma once

#include "input/input_file.h"

#include <cstddef>

namespace scan {

// Measured over a corpus of 1679 real-world files: the tag stands at offset
// 0 in 1529, 20 (RIFF RMID) in 12, 128 (MacBinary) in 5, 1 in one, and 7327
// in one whose leading bytes are other data; 131 hold no tag. 64 KiB covers
// all of them with room for larger wrappers (RIFF chunks ahead of the data,
// say), and is one block of the input's buffer: a file that is no MIDI fails
// after one read.
constexpr std::size_t kMostLeadingBytes = std::size_t{1} << 16;

class HeaderSearch {
public:
    enum class Next {
        Read,  // the window is used up: read on into it
        More,  // the bound is lifted: the window holds more bytes
        Stop,  // the bound is reached without a tag: the input ends here
    };

    // A new input whose first bytes are `window`; cuts it at the bound.
    void start(ByteWindow &window);
    // Whether the bound still applies.
    bool searching() const { return searching_; }
    // The reader has taken `window` up to its end.
    Next atEnd(ByteWindow &window);
    // `window` is newly read from the input: cut at the bound.
    void cut(ByteWindow &window);
    // `window` as the input holds it, without the cut.
    ByteWindow uncut(ByteWindow window) const;

private:
    bool searching_ = false;
    std::size_t left_ = 0;  // bytes the reader may still take without a tag
    const unsigned char *start_ = nullptr;  // where the window began
    const unsigned char *end_ = nullptr;    // and where it ends uncut
    // The last bytes taken, less than a tag, for a tag split between reads.
    unsigned char carry_[3] = {};
    std::size_t carried_ = 0;
};

}  // namespace scan
