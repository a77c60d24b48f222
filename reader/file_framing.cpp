// The file's chunk framing: the header chunk and the loop over the announced
// track chunks.
#include "channel_skip.h"
#include "reader_internal.h"

#include <cstring>

template <class Input>
void mf_expectTag(Input &input, const char *tag, int skip) {
    unsigned char window[4];
    int held = 0;
    for (;;) {
        while (held < 4) {
            const int c = mf_takeUncounted(input);
            if (c == -1) mf_failOnTag(mf_errEofTagPrefix, tag);
            window[held++] = static_cast<unsigned char>(c);
        }
        if (std::memcmp(window, tag, 4) == 0) return;
        if (!skip) {
            mf_showUnread(input);
            mf_failOnTag(mf_errTagPrefix, tag);
        }
        std::memmove(window, window + 1, 3);
        held = 3;
    }
}

template <class Input>
int mf_readHeader(Input &input) {
    mf_expectTag(input, "MThd", Mf_skipLeading);
    Mf_bytesLeft = mf_read32(input);
    const int format = mf_read16(input);
    const int trackCount = mf_read16(input);
    const int division = mf_read16(input);
    mf_showUnread(input);
    if (Mf_onHeader) Mf_onHeader(format, trackCount, division);
    while (Mf_bytesLeft > 0) mf_take(input, Mf_bytesLeft);
    return trackCount;
}

template void mf_expectTag(mf_ByteInput &, const char *, int);
template void mf_expectTag(mf_BlockInput &, const char *, int);

namespace {

template <class Input>
void readFileFrom(Input &input, mf_Skip *skip) {
    const int trackCount = mf_readHeader(input);
    if (trackCount <= 0) {
        mf_showUnread(input);
        mf_fail(mf_errNoTracks);
    }
    for (int i = 0; i < trackCount; ++i) mf_readTrack(input, skip);
}

}  // namespace

extern "C" void mf_readFile(void) {
    Mf_blockUnread = 0;
    if (Mf_getBlock) {
        // The block is the source's, valid only during the read: none is
        // kept for the next.
        mf_BlockInput input;
        mf_inTrack = false;  // a read left from inside a track may have left it set
        mf_Skip skip;
        skip.fill = mf_chooseSkipFill();
        // The last track's end shows what is left of the block.
        readFileFrom(input, &skip);
        return;
    }
    if (!Mf_getc) mf_fail(mf_errNoGetc);
    mf_ByteInput input;
    readFileFrom(input, nullptr);
}
