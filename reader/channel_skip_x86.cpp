// The fills of the skip's tables on x86: SSE2, which every x86-64 runs, and
// AVX2, chosen at run time where the processor has it. Each function is
// compiled for its own instruction set by a target attribute, so that the
// library needs no compiler flag and the rest of it runs on any x86-64. The
// same sums as mf_fillPortable, on 16 or 32 positions at a time: each byte
// is a lane, a comparison gives a lane of all ones or zeros, and a choice
// between two values is (mask & a) | (~mask & b).
#include "channel_skip.h"

#if (defined(__x86_64__) || defined(__i386__)) && MF_READER_SIMD

#include <immintrin.h>

namespace {

constexpr std::size_t kStride = mf_skipTableStride;

}  // namespace

__attribute__((target("sse2"))) void mf_fillSse2(const unsigned char *at, mf_SkipTables &t) {
    const __m128i minusOne = _mm_set1_epi8(-1);
    const __m128i two = _mm_set1_epi8(2);
    for (std::size_t o = 0; o < mf_skipWindow; o += 16) {
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + o));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + o + 1));
        const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + o + 2));
        const __m128i one = _mm_cmpgt_epi8(b0, minusOne);  // a delta time of one byte
        const __m128i valid = _mm_or_si128(one, _mm_cmpgt_epi8(b1, minusOne));  // or of two
        const __m128i s = _mm_or_si128(_mm_and_si128(one, b1), _mm_andnot_si128(one, b2));
        const __m128i high = _mm_cmpgt_epi8(_mm_setzero_si128(), s);
        const __m128i sys = _mm_cmpeq_epi8(_mm_and_si128(s, _mm_set1_epi8(-16)), _mm_set1_epi8(-16));
        const __m128i running = _mm_andnot_si128(high, valid);
        const __m128i fresh = _mm_and_si128(_mm_andnot_si128(sys, high), valid);
        const __m128i oneData =
            _mm_cmpeq_epi8(_mm_and_si128(s, _mm_set1_epi8(-32)), _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i d = _mm_add_epi8(two, one);
        const __m128i n = _mm_add_epi8(two, oneData);
        const __m128i freshStep = _mm_add_epi8(_mm_add_epi8(d, n), _mm_set1_epi8(1));
        const __m128i freshPart = _mm_and_si128(fresh, freshStep);
        for (int count = 1; count <= 2; ++count) {
            const __m128i c = _mm_set1_epi8(static_cast<char>(count));
            const __m128i runningPart = _mm_and_si128(running, _mm_add_epi8(d, c));
            const __m128i half = _mm_or_si128(runningPart, freshPart);
            const __m128i halfChange = _mm_and_si128(fresh, _mm_sub_epi8(n, c));
            const __m128i step = _mm_add_epi8(half, half);
            const __m128i change = _mm_add_epi8(halfChange, halfChange);
            auto *out = reinterpret_cast<__m128i *>(t.step + static_cast<std::size_t>(count - 1) * kStride + o);
            _mm_storeu_si128(out, _mm_unpacklo_epi8(step, change));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(step, change));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.status + o), _mm_and_si128(fresh, s));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.deltaLow + o),
                         _mm_or_si128(_mm_and_si128(one, b0), _mm_andnot_si128(one, b1)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.deltaHigh + o),
                         _mm_andnot_si128(one, _mm_and_si128(b0, _mm_set1_epi8(0x7F))));
    }
}

__attribute__((target("avx2"))) void mf_fillAvx2(const unsigned char *at, mf_SkipTables &t) {
    const __m256i minusOne = _mm256_set1_epi8(-1);
    const __m256i two = _mm256_set1_epi8(2);
    for (std::size_t o = 0; o < mf_skipWindow; o += 32) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o + 1));
        const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o + 2));
        const __m256i one = _mm256_cmpgt_epi8(b0, minusOne);
        const __m256i valid = _mm256_or_si256(one, _mm256_cmpgt_epi8(b1, minusOne));
        const __m256i s = _mm256_blendv_epi8(b2, b1, one);
        const __m256i high = _mm256_cmpgt_epi8(_mm256_setzero_si256(), s);
        const __m256i sys =
            _mm256_cmpeq_epi8(_mm256_and_si256(s, _mm256_set1_epi8(-16)), _mm256_set1_epi8(-16));
        const __m256i running = _mm256_andnot_si256(high, valid);
        const __m256i fresh = _mm256_and_si256(_mm256_andnot_si256(sys, high), valid);
        const __m256i oneData = _mm256_cmpeq_epi8(_mm256_and_si256(s, _mm256_set1_epi8(-32)),
                                                  _mm256_set1_epi8(static_cast<char>(0xC0)));
        const __m256i d = _mm256_add_epi8(two, one);
        const __m256i n = _mm256_add_epi8(two, oneData);
        const __m256i freshStep = _mm256_add_epi8(_mm256_add_epi8(d, n), _mm256_set1_epi8(1));
        const __m256i freshPart = _mm256_and_si256(fresh, freshStep);
        for (int count = 1; count <= 2; ++count) {
            const __m256i c = _mm256_set1_epi8(static_cast<char>(count));
            const __m256i runningPart = _mm256_and_si256(running, _mm256_add_epi8(d, c));
            const __m256i half = _mm256_or_si256(runningPart, freshPart);
            const __m256i halfChange = _mm256_and_si256(fresh, _mm256_sub_epi8(n, c));
            const __m256i step = _mm256_add_epi8(half, half);
            const __m256i change = _mm256_add_epi8(halfChange, halfChange);
            // The unpacks work within each 128-bit half: positions 0-7 and
            // 16-23, then 8-15 and 24-31; the halves are put in order.
            const __m256i low = _mm256_unpacklo_epi8(step, change);
            const __m256i highHalf = _mm256_unpackhi_epi8(step, change);
            auto *out = reinterpret_cast<__m256i *>(t.step + static_cast<std::size_t>(count - 1) * kStride + o);
            _mm256_storeu_si256(out, _mm256_permute2x128_si256(low, highHalf, 0x20));
            _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low, highHalf, 0x31));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.status + o), _mm256_and_si256(fresh, s));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.deltaLow + o), _mm256_blendv_epi8(b1, b0, one));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.deltaHigh + o),
                            _mm256_andnot_si256(one, _mm256_and_si256(b0, _mm256_set1_epi8(0x7F))));
    }
}

#endif
