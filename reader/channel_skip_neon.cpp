// The fill of the skip's tables on arm64, where every processor has NEON:
// the same sums as mf_fillPortable on 16 positions at a time, each byte a
// lane and each comparison a lane of all ones or zeros.
#include "channel_skip.h"

#if defined(__aarch64__) && MF_READER_SIMD

#include <arm_neon.h>

void mf_fillNeon(const unsigned char *at, mf_SkipTables &t) {
    const uint8x16_t top = vdupq_n_u8(0x80);
    const uint8x16_t two = vdupq_n_u8(2);
    for (std::size_t o = 0; o < mf_skipWindow; o += 16) {
        const uint8x16_t b0 = vld1q_u8(at + o);
        const uint8x16_t b1 = vld1q_u8(at + o + 1);
        const uint8x16_t b2 = vld1q_u8(at + o + 2);
        const uint8x16_t one = vcltq_u8(b0, top);
        const uint8x16_t valid = vorrq_u8(one, vcltq_u8(b1, top));
        const uint8x16_t s = vbslq_u8(one, b1, b2);
        const uint8x16_t high = vcgeq_u8(s, top);
        const uint8x16_t sys = vcgeq_u8(s, vdupq_n_u8(0xF0));
        const uint8x16_t running = vbicq_u8(valid, high);
        const uint8x16_t fresh = vandq_u8(vbicq_u8(high, sys), valid);
        const uint8x16_t oneData = vceqq_u8(vandq_u8(s, vdupq_n_u8(0xE0)), vdupq_n_u8(0xC0));
        const uint8x16_t d = vaddq_u8(two, one);      // the delta time's bytes
        const uint8x16_t n = vaddq_u8(two, oneData);  // a fresh status's data bytes
        const uint8x16_t d2 = vaddq_u8(d, d);
        // Running: 2 (d + count); fresh: 2 (d + 1 + n) + n - count.
        const uint8x16_t freshBase = vaddq_u8(vaddq_u8(d2, vaddq_u8(n, vaddq_u8(n, n))), two);
        const uint8x16_t e1 = vorrq_u8(vandq_u8(running, vaddq_u8(d2, two)),
                                       vandq_u8(fresh, vsubq_u8(freshBase, vdupq_n_u8(1))));
        const uint8x16_t e2 = vorrq_u8(vandq_u8(running, vaddq_u8(d2, vdupq_n_u8(4))),
                                       vandq_u8(fresh, vsubq_u8(freshBase, two)));
        vst1q_u8(t.step + 2 * o, vzip1q_u8(e1, e2));
        vst1q_u8(t.step + 2 * o + 16, vzip2q_u8(e1, e2));
        vst1q_u8(t.status + o, vandq_u8(fresh, s));
        vst1q_u8(t.deltaLow + o, vbslq_u8(one, b0, b1));
        vst1q_u8(t.deltaHigh + o, vbicq_u8(vandq_u8(b0, vdupq_n_u8(0x7F)), one));
    }
}

#endif
