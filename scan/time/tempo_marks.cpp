#include "time/tempo_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scan {

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kTempoType = 0x51;

#if defined(__SSE2__)
// Bit k set where at[k] is `byte`, for the 64 bytes from `at` (SSE2 is in
// every x86-64).
std::uint64_t maskOf(const unsigned char *at, __m128i byte) {
    std::uint64_t mask = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * part));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, byte)));
        mask |= std::uint64_t{bits} << (16 * part);
    }
    return mask;
}

// The pairs whose 51 stands from data[1] on, 64 positions at a step: a step
// is first tested for any 51 at all (one stands in a few hundred bytes of a
// real file), and one that holds a 51 has its pairs counted from the masks
// of its 51s and of the FFs one byte before them. Returns where the steps
// stopped; the caller counts the pairs whose 51 stands there and after.
std::size_t countWide(const unsigned char *data, std::size_t length, std::uint64_t &count) {
    constexpr std::size_t kStep = 64;
    const __m128i meta = _mm_set1_epi8(static_cast<char>(kMeta));
    const __m128i tempo = _mm_set1_epi8(static_cast<char>(kTempoType));
    std::size_t i = 1;
    for (; i + kStep <= length; i += kStep) {
        const unsigned char *at = data + i;
        __m128i any = _mm_setzero_si128();
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * part));
            any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, tempo));
        }
        if (_mm_movemask_epi8(any) == 0) continue;
        count += static_cast<std::uint64_t>(__builtin_popcountll(maskOf(at, tempo) & maskOf(at - 1, meta)));
    }
    return i;
}
#else
std::size_t countWide(const unsigned char *, std::size_t, std::uint64_t &) { return 1; }
#endif

}  // namespace

void TempoMarkCount::add(const unsigned char *data, std::size_t length) {
    if (length == 0) return;
    if (afterFF_ && data[0] == kTempoType) ++count_;
    for (std::size_t i = countWide(data, length, count_); i < length; ++i)
        count_ += (data[i] == kTempoType && data[i - 1] == kMeta) ? 1 : 0;
    afterFF_ = data[length - 1] == kMeta;
}

}  // namespace scan
