#include "utf8.h"

namespace scan {

std::size_t utf8SequenceLength(const unsigned char *p, std::size_t available) {
    if (available == 0) return 0;
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    // The range of the second byte narrows for the leads that could start an
    // overlong form, a surrogate or a value past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (available < length) return 0;
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

bool isValidUtf8(const unsigned char *p, std::size_t length) {
    std::size_t i = 0;
    while (i < length) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const std::size_t step = utf8SequenceLength(p + i, length - i);
        if (step == 0) return false;
        i += step;
    }
    return true;
}

}  // namespace scan
