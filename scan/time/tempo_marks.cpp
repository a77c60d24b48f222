#include "time/tempo_marks.h"

#include <cstring>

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

// The pairs that begin in the first `length` - 1 bytes.
std::uint64_t countEvery(const unsigned char *data, std::size_t length) {
    std::uint64_t count = 0;
    for (std::size_t i = countWide(data, length, count); i + 1 < length; ++i)
        count += (data[i] == kMeta && data[i + 1] == kTempoType) ? 1 : 0;
    return count;
}

}  // namespace

// Pairs are found from their second byte: in real files 51 stands once in a
// few hundred bytes, and the C library's memchr passes over the bytes between
// at the widest step the processor has. Where 51 stands thick (an odd or
// hostile file), a call for each would cost more than a look at every
// position, which then counts the rest of the block.
void TempoMarkCount::add(const unsigned char *data, std::size_t length) {
    if (length == 0) return;
    if (afterFF_ && data[0] == kTempoType) ++count_;
    constexpr std::size_t kLookedBeforeDense = 64;  // 51s found before their spacing is weighed
    constexpr std::size_t kDenseSpacing = 32;       // bytes a 51 stands from the last, on average
    const unsigned char *at = data + 1;  // the next place a pair's 51 may stand
    const unsigned char *const end = data + length;
    for (std::size_t found = 0; at < end; ++found) {
        if (found >= kLookedBeforeDense && static_cast<std::size_t>(at - data) < found * kDenseSpacing) {
            count_ += countEvery(at - 1, static_cast<std::size_t>(end - at) + 1);
            break;
        }
        const void *hit = std::memchr(at, kTempoType, static_cast<std::size_t>(end - at));
        if (hit == nullptr) break;
        const auto *tempo = static_cast<const unsigned char *>(hit);
        count_ += tempo[-1] == kMeta ? 1 : 0;
        at = tempo + 1;
    }
    afterFF_ = data[length - 1] == kMeta;
}

}  // namespace scan
