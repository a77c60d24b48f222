// Fixed-width big-endian numbers, counted off the current chunk.
#include "reader_internal.h"

int32_t mf_read32() {
    const int a = mf_getByte();
    const int b = mf_getByte();
    const int c = mf_getByte();
    const int d = mf_getByte();
    return mf_join32(a, b, c, d);
}

int mf_read16() {
    const int a = mf_getByte();
    const int b = mf_getByte();
    return mf_join16(a, b);
}
