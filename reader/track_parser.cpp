// One track chunk: delta times, running status, and the framing of channel
// messages, meta-events, system-exclusive messages and escape packets.
#include "reader_internal.h"

namespace {

// Collects the data bytes of an event of `length` bytes into the message
// buffer, after whatever it already holds, and returns the last byte read
// (or `lastByte` when there is none). Exactly `length` bytes are read, however
// many the chunk has left, and none for a length that reads as negative. The
// bytes are counted apart from Mf_bytesLeft: an end mark taken from it would
// wrap for a long event near either end of its range.
int collectData(int32_t length, int lastByte) {
    for (int32_t left = length; left > 0; --left) {
        lastByte = mf_getByte();
        mf_msgAdd(lastByte);
    }
    return lastByte;
}

}  // namespace

void mf_readTrack() {
    mf_expectTag("MTrk", 0);
    Mf_bytesLeft = mf_read32();
    Mf_currentTime = 0;
    int status = 0;
    bool continuationPending = false;

    if (Mf_onTrackStart) Mf_onTrackStart();

    while (Mf_bytesLeft > 0) {
        const uint32_t delta = static_cast<uint32_t>(mf_readVarLen());
        Mf_currentTime = mf_toInt32(static_cast<uint32_t>(Mf_currentTime) + delta);

        const int b = mf_getByte();
        if (continuationPending && b != 0xF7) mf_fail(mf_errNoContinuation);

        bool running = false;
        if (b & 0x80) {
            status = b;
        } else if (status == 0) {
            mf_fail(mf_errRunningStatus);
        } else {
            running = true;
        }

        if (const int dataBytes = mf_dataBytes[status >> 4]; dataBytes != 0) {
            const int data1 = running ? b : mf_getByte();
            const int data2 = dataBytes == 2 ? mf_getByte() : 0;
            mf_channelEvent(status, data1, data2);
            continue;
        }

        switch (b) {
        case 0xFF: {
            const int type = mf_getByte();
            const int32_t length = mf_readVarLen();
            mf_msgReset();
            collectData(length, b);
            mf_metaEvent(type);
            break;
        }
        case 0xF0: {
            const int32_t length = mf_readVarLen();
            mf_msgReset();
            mf_msgAdd(0xF0);
            const int last = collectData(length, 0xF0);
            if (last == 0xF7 || Mf_joinSysex == 0) {
                mf_sysexEvent();
            } else {
                continuationPending = true;
            }
            break;
        }
        case 0xF7: {
            const int32_t length = mf_readVarLen();
            if (!continuationPending) mf_msgReset();
            const int last = collectData(length, 0xF7);
            if (!continuationPending) {
                if (Mf_onEscape) Mf_onEscape(mf_msgLength(), mf_msgData());
            } else if (last == 0xF7) {
                continuationPending = false;
                mf_sysexEvent();
            }
            break;
        }
        default:
            mf_badByte(b);
        }
    }

    if (Mf_onTrackEnd) Mf_onTrackEnd();
}
