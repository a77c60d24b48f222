// The block source's refill: the only place where Mf_getBlock is called.
#include "reader_internal.h"

bool mf_channelHookSet = false;

mf_BlockInput mf_nextBlock() {
    Mf_blockUnread = 0;
    const unsigned char *block = nullptr;
    const std::size_t length = Mf_getBlock(&block);
    mf_noteChannelHooks();
    // A zero length discards whatever pointer the source stored: both ends come back null, and at
    // == end is how callers recognise the end of input.
    if (length == 0) return {};
    return {block, block + length};
}

uint64_t mf_trackTime = 0;
bool mf_inTrack = false;

mf_BlockInput mf_nextCountedBlock(int32_t left) {
    Mf_bytesLeft = left;
    if (mf_inTrack) {
        // Keeps the low 32 bits: a sum of 0x80000000 ticks shows here as INT32_MIN, while
        // Mf_currentTime64 holds 2147483648.
        Mf_currentTime = mf_toInt32(static_cast<uint32_t>(mf_trackTime));
        Mf_currentTime64 = mf_toInt64(mf_trackTime);
    }
    const mf_BlockInput next = mf_nextBlock();
    if (next.at == next.end) mf_fail(mf_errPrematureEof);
    return next;
}
