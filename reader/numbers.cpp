// Numbers counted off the current chunk: the long tail of a variable-length
// quantity, and the fixed-width big-endian numbers.
#include "reader_internal.h"

mf_VarLenTail mf_varLenTail(uint32_t value, int32_t left) {
    int c;
    do {
        c = mf_takeByte(left);
        value = (value << 7) | static_cast<uint32_t>(c & 0x7F);
    } while (c & 0x80);
    return {value, left};
}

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
