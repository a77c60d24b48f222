// The block source's refill: the only place where Mf_getBlock is called.
#include "reader_internal.h"

bool mf_channelHookSet = false;

mf_BlockInput mf_nextBlock() {
    Mf_blockUnread = 0;
    const unsigned char *block = nullptr;
    const std::size_t length = Mf_getBlock(&block);
    mf_noteChannelHooks();
    if (length == 0) return {};
    return {block, block + length};
}

mf_BlockInput mf_nextCountedBlock(int32_t left) {
    Mf_bytesLeft = left;
    const mf_BlockInput next = mf_nextBlock();
    if (next.at == next.end) mf_fail(mf_errPrematureEof);
    return next;
}

mf_TrackBlockInput mf_nextTrackBlock(int32_t left, uint64_t time) {
    Mf_currentTime = mf_toInt32(static_cast<uint32_t>(time));
    Mf_currentTime64 = mf_toInt64(time);
    mf_TrackBlockInput next;
    static_cast<mf_BlockInput &>(next) = mf_nextCountedBlock(left);
    next.time = time;
    return next;
}
