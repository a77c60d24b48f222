#include "time/tempo_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace scan {

namespace {

constexpr unsigned char kMeta = 0xFF;
constexpr unsigned char kTempoType = 0x51;

#if defined(__SSE2__)
// The pairs that begin in the first `length` - 1 bytes, 16 at a step (SSE2
// is in every x86-64): a byte's compare with FF beside the next byte's with
// 51, the matches summed in byte lanes and those added up before a lane can
// pass 255. Returns how many bytes it looked at; the caller counts the rest.
std::size_t countWide(const unsigned char *data, std::size_t length, std::uint64_t &count) {
    constexpr std::size_t kStep = 16;
    constexpr std::size_t kStepsPerSum = 255;
    const __m128i meta = _mm_set1_epi8(static_cast<char>(kMeta));
    const __m128i tempo = _mm_set1_epi8(static_cast<char>(kTempoType));
    std::size_t i = 0;
    while (i + kStep < length) {
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t steps = 0; steps < kStepsPerSum && i + kStep < length; ++steps, i += kStep) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + i + 1));
            const __m128i pairs = _mm_and_si128(_mm_cmpeq_epi8(here, meta), _mm_cmpeq_epi8(next, tempo));
            lanes = _mm_sub_epi8(lanes, pairs);  // a match is -1
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    return i;
}
#else
std::size_t countWide(const unsigned char *, std::size_t, std::uint64_t &) { return 0; }
#endif

}  // namespace

void TempoMarkCount::add(const unsigned char *data, std::size_t length) {
    if (length == 0) return;
    if (afterFF_ && data[0] == kTempoType) ++count_;
    for (std::size_t i = countWide(data, length, count_); i + 1 < length; ++i)
        count_ += (data[i] == kMeta && data[i + 1] == kTempoType) ? 1 : 0;
    afterFF_ = data[length - 1] == kMeta;
}

}  // namespace scan
