// The fills of the skip's tables on x86: SSE2, which every x86-64 runs, and
// AVX2, chosen at run time where the processor has it. Each function is
// compiled for its own instruction set by a target attribute, so that the
// library needs no compiler flag and the rest of it runs on any x86-64. The
// same entries as mf_fillPortable, 16 or 32 positions at a time: each byte
// is a lane, a comparison gives a lane of all ones or zeros, and a choice
// between two values is (mask & a) | (~mask & b).
#include "channel_skip.h"

#if (defined(__x86_64__) || defined(__i386__)) && MF_READER_SIMD

#include <immintrin.h>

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
        const __m128i high = _mm_cmpgt_epi8(_mm_setzero_si128(), s);       // a status byte
        const __m128i sys = _mm_cmpgt_epi8(s, _mm_set1_epi8(-17));          // 0xF0 and above
        const __m128i running = _mm_andnot_si128(high, valid);
        const __m128i fresh = _mm_and_si128(_mm_andnot_si128(sys, high), valid);
        const __m128i oneData =
            _mm_cmpeq_epi8(_mm_and_si128(s, _mm_set1_epi8(-32)), _mm_set1_epi8(static_cast<char>(0xC0)));
        const __m128i d = _mm_add_epi8(two, one);     // the delta time's bytes
        const __m128i n = _mm_add_epi8(two, oneData); // a fresh status's data bytes
        const __m128i d2 = _mm_add_epi8(d, d);
        // Running: 2 (d + count); fresh: 2 (d + 1 + n) + n - count.
        const __m128i freshBase = _mm_add_epi8(_mm_add_epi8(d2, _mm_add_epi8(n, _mm_add_epi8(n, n))), two);
        const __m128i e1 = _mm_or_si128(_mm_and_si128(running, _mm_add_epi8(d2, two)),
                                        _mm_and_si128(fresh, _mm_add_epi8(freshBase, minusOne)));
        const __m128i e2 = _mm_or_si128(_mm_and_si128(running, _mm_add_epi8(d2, _mm_set1_epi8(4))),
                                        _mm_and_si128(fresh, _mm_sub_epi8(freshBase, two)));
        auto *out = reinterpret_cast<__m128i *>(t.step + 2 * o);
        _mm_storeu_si128(out, _mm_unpacklo_epi8(e1, e2));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(e1, e2));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.status + o), _mm_and_si128(fresh, s));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.deltaLow + o),
                         _mm_or_si128(_mm_and_si128(one, b0), _mm_andnot_si128(one, b1)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(t.deltaHigh + o),
                         _mm_andnot_si128(one, _mm_and_si128(b0, _mm_set1_epi8(0x7F))));
    }
}

// With AVX2 the kind of the byte after the delta time is looked up by its
// high four bits (vpshufb): each table below gives, for a delta time of one
// byte, the entry of each count (running: 4 and 6; a fresh status of two
// data bytes: 9 and 8, of one: 6 and 5; a system status: 0), whether the
// status is fresh, and what a second byte of delta time adds (2, but 0 for a
// system status).
__attribute__((target("avx2"))) void mf_fillAvx2(const unsigned char *at, mf_SkipTables &t) {
    const __m256i countOne = _mm256_setr_epi8(4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 6, 6, 9, 0,  //
                                              4, 4, 4, 4, 4, 4, 4, 4, 9, 9, 9, 9, 6, 6, 9, 0);
    const __m256i countTwo = _mm256_setr_epi8(6, 6, 6, 6, 6, 6, 6, 6, 8, 8, 8, 8, 5, 5, 8, 0,  //
                                              6, 6, 6, 6, 6, 6, 6, 6, 8, 8, 8, 8, 5, 5, 8, 0);
    const __m256i isFresh = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, 0,  //
                                             0, 0, 0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i secondByte = _mm256_setr_epi8(2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0,  //
                                                2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0);
    const __m256i minusOne = _mm256_set1_epi8(-1);
    const __m256i lowFour = _mm256_set1_epi8(0x0F);
    for (std::size_t o = 0; o < mf_skipWindow; o += 32) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o + 1));
        const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + o + 2));
        const __m256i one = _mm256_cmpgt_epi8(b0, minusOne);
        const __m256i valid = _mm256_or_si256(one, _mm256_cmpgt_epi8(b1, minusOne));
        const __m256i s = _mm256_blendv_epi8(b2, b1, one);
        const __m256i kind = _mm256_and_si256(_mm256_srli_epi16(s, 4), lowFour);
        const __m256i extra = _mm256_andnot_si256(one, _mm256_shuffle_epi8(secondByte, kind));
        const __m256i e1 = _mm256_and_si256(valid, _mm256_add_epi8(_mm256_shuffle_epi8(countOne, kind), extra));
        const __m256i e2 = _mm256_and_si256(valid, _mm256_add_epi8(_mm256_shuffle_epi8(countTwo, kind), extra));
        const __m256i fresh = _mm256_and_si256(valid, _mm256_shuffle_epi8(isFresh, kind));
        // The unpacks work within each 128-bit half: positions 0-7 and
        // 16-23, then 8-15 and 24-31; the halves are put in order.
        const __m256i low = _mm256_unpacklo_epi8(e1, e2);
        const __m256i high = _mm256_unpackhi_epi8(e1, e2);
        auto *out = reinterpret_cast<__m256i *>(t.step + 2 * o);
        _mm256_storeu_si256(out, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(low, high, 0x31));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.status + o), _mm256_and_si256(fresh, s));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.deltaLow + o), _mm256_blendv_epi8(b1, b0, one));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(t.deltaHigh + o),
                            _mm256_andnot_si256(one, _mm256_and_si256(b0, _mm256_set1_epi8(0x7F))));
    }
}

#endif
