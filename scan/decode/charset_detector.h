// Guesses the character set of a file's texts taken together: the detector's
// opinion, which `auto` weighs with how the texts read in each set.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace scan {

class CharsetDetector {
public:
    CharsetDetector();
    ~CharsetDetector();
    CharsetDetector(const CharsetDetector &) = delete;
    CharsetDetector &operator=(const CharsetDetector &) = delete;

    // The name the detector gives to `data`, or "" when it names none (or
    // the build has no detector).
    std::string guess(const unsigned char *data, std::size_t length);

    struct State;  // the detector's own, where the build has one

private:
    std::unique_ptr<State> state_;
};

}  // namespace scan
