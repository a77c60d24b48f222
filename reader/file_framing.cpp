// The file's chunk framing: the header chunk and the loop over the announced
// track chunks.
#include "reader_internal.h"

#include <cstring>

void mf_expectTag(const char *tag, int skip) {
    unsigned char window[4];
    int held = 0;
    for (;;) {
        while (held < 4) {
            const int c = Mf_getc();
            if (c == -1) mf_failOnTag(mf_errEofTagPrefix, tag);
            window[held++] = static_cast<unsigned char>(c);
        }
        if (std::memcmp(window, tag, 4) == 0) return;
        if (!skip) mf_failOnTag(mf_errTagPrefix, tag);
        std::memmove(window, window + 1, 3);
        held = 3;
    }
}

int mf_readHeader() {
    mf_expectTag("MThd", Mf_skipLeading);
    Mf_bytesLeft = mf_read32();
    const int format = mf_read16();
    const int trackCount = mf_read16();
    const int division = mf_read16();
    if (Mf_onHeader) Mf_onHeader(format, trackCount, division);
    while (Mf_bytesLeft > 0) mf_getByte();
    return trackCount;
}

extern "C" void mf_readFile(void) {
    if (!Mf_getc) mf_fail(mf_errNoGetc);
    const int trackCount = mf_readHeader();
    if (trackCount <= 0) mf_fail(mf_errNoTracks);
    for (int i = 0; i < trackCount; ++i) mf_readTrack();
}
