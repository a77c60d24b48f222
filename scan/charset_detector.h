// Names the character set of a file's texts taken together, for the `auto`
// encoding of texts that are not all valid UTF-8.
#pragma once

#include <cstddef>
#include <string>

namespace scan {

class CharsetDetector {
public:
    CharsetDetector();
    ~CharsetDetector();
    CharsetDetector(const CharsetDetector &) = delete;
    CharsetDetector &operator=(const CharsetDetector &) = delete;

    void feed(const unsigned char *data, std::size_t length);
    // The name the detector gives once everything is fed, or "" when it
    // names none (or the build has no detector). Then it starts afresh.
    std::string finish();

private:
    void *state_;
};

// The set that `auto` falls back to when no set is named, or the named one
// is unknown to the converter.
constexpr const char kFallbackCharset[] = "windows-1252";

}  // namespace scan
