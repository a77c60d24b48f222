// Hands decoded events to the hooks installed for them.
#include "reader_internal.h"

namespace {

// Byte `index` of the current message, or 0 when a short event does not hold
// it; nothing is read beyond the stored bytes.
int messageByte(int index) { return index < mf_msgLength() ? mf_msgData()[index] : 0; }

}  // namespace

void mf_metaEvent(int type) {
    const int length = mf_msgLength();
    const unsigned char *data = mf_msgData();
    switch (type) {
    case 0x00:
        if (Mf_onSequenceNumber) Mf_onSequenceNumber(mf_join16(messageByte(0), messageByte(1)));
        break;
    case 0x2F:
        if (Mf_onEndOfTrack) Mf_onEndOfTrack();
        break;
    case 0x51:
        if (Mf_onTempo) Mf_onTempo(mf_join32(0, messageByte(0), messageByte(1), messageByte(2)));
        break;
    case 0x54:
        if (Mf_onSmpteOffset)
            Mf_onSmpteOffset(messageByte(0), messageByte(1), messageByte(2), messageByte(3),
                             messageByte(4));
        break;
    case 0x58:
        if (Mf_onTimeSignature)
            Mf_onTimeSignature(messageByte(0), messageByte(1), messageByte(2), messageByte(3));
        break;
    case 0x59:
        if (Mf_onKeySignature) Mf_onKeySignature(messageByte(0), messageByte(1));
        break;
    case 0x7F:
        if (Mf_onSequencerSpecific) Mf_onSequencerSpecific(length, data);
        break;
    default:
        if (Mf_onOtherMeta) Mf_onOtherMeta(type, length, data);
        break;
    }
}

void mf_sysexEvent() {
    if (Mf_onSysex) Mf_onSysex(mf_msgLength(), mf_msgData());
}
