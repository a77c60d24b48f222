// The reader's single failure path, and the formatting of the texts that are
// built from parts.
#include "failure.h"
#include "midi_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kTagLength = 4;
constexpr std::size_t kHexDigits = 2;

// The longest built text and its terminator fit the buffer.
static_assert(sizeof mf_errEofTagPrefix + kTagLength <= sizeof mf_FailureText{}.chars);
static_assert(sizeof mf_errTagPrefix <= sizeof mf_errEofTagPrefix);
static_assert(sizeof mf_errBadBytePrefix + kHexDigits <= sizeof mf_FailureText{}.chars);

}  // namespace

mf_FailureText mf_tagFailureText(const char *prefix, const char *tag) {
    mf_FailureText text{};
    // Cut short rather than overrun, should a longer prefix ever come.
    const std::size_t length = std::min(std::strlen(prefix), sizeof text.chars - kTagLength - 1);
    std::memcpy(text.chars, prefix, length);
    std::memcpy(text.chars + length, tag, kTagLength);
    return text;
}

mf_FailureText mf_badByteText(int byte) {
    constexpr char kDigits[] = "0123456789abcdef";
    mf_FailureText text{};
    constexpr std::size_t length = sizeof mf_errBadBytePrefix - 1;
    std::memcpy(text.chars, mf_errBadBytePrefix, length);
    char *end = text.chars + length;
    end[0] = kDigits[(byte >> 4) & 0x0F];
    end[1] = kDigits[byte & 0x0F];
    return text;
}

void mf_fail(const char *text) {
    if (Mf_onError) Mf_onError(text);
    std::exit(1);
}

void mf_failOnTag(const char *prefix, const char *tag) {
    const mf_FailureText text = mf_tagFailureText(prefix, tag);
    mf_fail(text.chars);
}

void mf_badByte(int byte) {
    const mf_FailureText text = mf_badByteText(byte);
    mf_fail(text.chars);
}
