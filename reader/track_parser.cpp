// One track chunk: delta times, running status, and the framing of channel
// messages, meta-events, system-exclusive messages and escape packets.
//
// This loop runs once for every byte of a file, so it keeps the reader's
// state in locals, where the compiler can hold it in registers, and writes it
// to the process-wide variables at once, so that every hook, Mf_getc
// included, sees the same values as ever:
//  - the chunk count is stored to Mf_bytesLeft after every byte and the time
//    to Mf_currentTime after every delta time; neither is read back, since
//    hooks only read them;
//  - data bytes go straight into the message buffer, whose fill count is
//    stored before the buffer grows or is handed to a hook.
// The bytes read and the hooks called, and their order, are those of the
// plain one-byte-at-a-time reading through mf_getByte and mf_msgAdd.
#include "reader_internal.h"

void mf_readTrack() {
    mf_expectTag("MTrk", 0);
    int32_t left = mf_read32();
    Mf_bytesLeft = left;
    uint32_t time = 0;
    Mf_currentTime = 0;
    int status = 0;
    int statusDataBytes = 0;  // mf_dataBytes of the current status
    bool continuationPending = false;

    const auto next = [&left]() { return mf_takeByte(left); };
    const auto readVarLen = [&next]() { return mf_varLenFrom(next); };

    // Appends the data bytes of an event of `length` bytes to the message
    // buffer and returns the last byte read (or `lastByte` when there is
    // none). Exactly `length` bytes are read, however many the chunk has
    // left, and none for a length that reads as negative. They are counted
    // apart from the chunk's count: an end mark taken from it would wrap for
    // a long event near either end of its range.
    const auto collectData = [&left](int32_t length, int lastByte) {
        int32_t used = mf_msgUsed;
        for (int32_t count = length; count > 0; --count) {
            lastByte = mf_takeByte(left);
            if (used >= mf_msgCapacity) {
                mf_msgUsed = used;
                mf_msgGrow();
            }
            mf_msgBuffer[used++] = static_cast<unsigned char>(lastByte);
        }
        mf_msgUsed = used;
        return lastByte;
    };

    if (Mf_onTrackStart) Mf_onTrackStart();

    while (left > 0) {
        time += static_cast<uint32_t>(readVarLen());
        Mf_currentTime = mf_toInt32(time);

        // The event's first byte: a status byte, or a data byte under running status.
        const int first = next();
        if (continuationPending && first != 0xF7) mf_fail(mf_errNoContinuation);

        // A channel message, the common case, under a new or a running status.
        int data1 = first;
        if (first & 0x80) {
            status = first;
            statusDataBytes = mf_dataBytes[first >> 4];
            if (statusDataBytes != 0) data1 = next();
        } else if (status == 0) {
            mf_fail(mf_errRunningStatus);
        }
        if (statusDataBytes != 0) {
            const int data2 = statusDataBytes == 2 ? next() : 0;
            mf_channelEvent(status, statusDataBytes, data1, data2);
            continue;
        }

        // The current status is no channel status: the first byte alone decides.
        switch (first) {
        case 0xFF: {
            const int type = next();
            const int32_t length = readVarLen();
            mf_msgReset();
            collectData(length, first);
            mf_metaEvent(type);
            break;
        }
        case 0xF0: {
            const int32_t length = readVarLen();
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
            // An escape packet, or the continuation of a waiting message,
            // appended to it and completing it when its last byte is 0xF7
            // (the status byte itself for an empty packet).
            const int32_t length = readVarLen();
            if (!continuationPending) {
                mf_msgReset();
                collectData(length, first);
                if (Mf_onEscape) Mf_onEscape(mf_msgLength(), mf_msgData());
            } else if (collectData(length, first) == 0xF7) {
                continuationPending = false;
                mf_sysexEvent();
            }
            break;
        }
        default:
            mf_badByte(first);
        }
    }

    if (Mf_onTrackEnd) Mf_onTrackEnd();
}
