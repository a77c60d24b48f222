#include "time/tempo_marks.h"

namespace scan {

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kTempoType = 0x51;

// Pairs that begin in the `kSpan` bytes from `at`, which has one more after
// them: a loop of a fixed count with no branch, which the compiler turns
// into vector compares where the machine has them.
constexpr std::size_t kSpan = 64;
unsigned pairsInSpan(const unsigned char *at) {
    unsigned pairs = 0;
    for (std::size_t i = 0; i < kSpan; ++i)
        pairs += static_cast<unsigned>(at[i] == kMeta) & static_cast<unsigned>(at[i + 1] == kTempoType);
    return pairs;
}

}  // namespace

void TempoMarkCount::add(const unsigned char *data, std::size_t length) {
    if (length == 0) return;
    if (afterFF_ && data[0] == kTempoType) ++count_;
    std::size_t i = 0;
    for (; i + kSpan < length; i += kSpan) count_ += pairsInSpan(data + i);
    for (; i + 1 < length; ++i) count_ += (data[i] == kMeta && data[i + 1] == kTempoType) ? 1 : 0;
    afterFF_ = data[length - 1] == kMeta;
}

}  // namespace scan
