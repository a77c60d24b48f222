// The reader's rules, written out one step at a time. Where the reader
// departs on purpose from the plain reading, the step says so:
//  - the chunk count stops at INT32_MIN instead of wrapping round;
//  - an event's data are exactly its length's worth of bytes (none for a
//    length that reads as negative), counted apart from the chunk count, so
//    that an end mark taken from the count cannot wrap;
//  - a fixed-layout meta hook gets 0 for a byte that a short event lacks;
//  - with Mf_keepRunningStatus set, only channel status bytes become the
//    current status, so that running status goes on across system events.
#include "reference_reader.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace {

struct Failed {};

// The 32 bits read as a two's-complement number.
std::int32_t toInt32(std::uint32_t value) {
    return value < 0x80000000u ? static_cast<std::int32_t>(value)
                               : static_cast<std::int32_t>(value - 0x80000000u) + INT32_MIN;
}

class Reference {
public:
    explicit Reference(const ReferenceInput &input) : in_(input) {
        // A read starts its times at 0, whatever it finds; the count it
        // leaves until the header sets it.
        bytesLeft_ = input.bytesLeft;
        currentTime_ = 0;
        currentTime64_ = 0;
    }

    HookTrace run() {
        // A call per byte (Mf_getc), and a few more.
        trace_.reserve(in_.size + 64);
        try {
            readFile();
        } catch (const Failed &) {
        }
        return std::move(trace_);
    }

private:
    const ReferenceInput &in_;
    std::size_t position_ = 0;
    std::int32_t bytesLeft_;
    std::int32_t currentTime_;
    std::int64_t currentTime64_;
    std::string message_;  // the data of the current event
    HookTrace trace_;

    void call(Hook hook, std::initializer_list<int> arguments = {}, std::string_view data = {}) {
        trace_.add(hook, bytesLeft_, currentTime_, currentTime64_, arguments.begin(), arguments.size(), data);
    }

    bool every() const { return in_.hooks == HookSet::every; }

    [[noreturn]] void fail(const std::string &text) {
        call(Hook::Mf_onError, {}, text);
        throw Failed{};
    }

    // Mf_getc: the next input byte, or -1 at the end.
    int getc() {
        const int c = position_ < in_.size ? in_.bytes[position_] : -1;
        if (c != -1) ++position_;
        call(Hook::Mf_getc, {c});
        return c;
    }

    // A byte counted off the chunk.
    int getByte() {
        const int c = getc();
        if (c == -1) fail("premature EOF");
        if (bytesLeft_ != INT32_MIN) bytesLeft_ = bytesLeft_ - 1;
        return c;
    }

    std::int32_t readVarLen() {
        std::uint32_t value = 0;
        int c;
        do {
            c = getByte();
            value = (value << 7) + static_cast<std::uint32_t>(c & 0x7F);
        } while (c & 0x80);
        return toInt32(value);
    }

    std::int32_t read32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value = (value << 8) + static_cast<std::uint32_t>(getByte());
        return toInt32(value);
    }

    int read16() {
        const int high = getByte();
        const int low = getByte();
        return high * 256 + low;
    }

    void expectTag(const std::string &tag, bool skip) {
        std::string window;
        for (;;) {
            while (window.size() < 4) {
                const int c = getc();
                if (c == -1) fail("EOF while expecting " + tag);
                window += static_cast<char>(c);
            }
            if (window == tag) return;
            if (!skip) fail("expecting " + tag);
            window.erase(0, 1);
        }
    }

    void readFile() {
        expectTag("MThd", in_.skipLeading);
        bytesLeft_ = read32();
        const int format = read16();
        const int trackCount = read16();
        const int division = read16();
        if (every()) call(Hook::Mf_onHeader, {format, trackCount, division});
        while (bytesLeft_ > 0) getByte();
        if (trackCount == 0) fail("No tracks!");
        for (int track = 0; track < trackCount; ++track) readTrack();
    }

    // Appends the event's data bytes and returns the last byte read, or
    // `last` when there is none.
    int collect(std::int32_t length, int last) {
        for (std::int32_t i = 0; i < length; ++i) {
            last = getByte();
            message_ += static_cast<char>(last);
        }
        return last;
    }

    int messageByte(std::size_t index) const {
        return index < message_.size() ? static_cast<unsigned char>(message_[index]) : 0;
    }

    void readTrack() {
        expectTag("MTrk", false);
        bytesLeft_ = read32();
        currentTime_ = 0;
        currentTime64_ = 0;
        int status = 0;
        bool running = false;
        bool continuationPending = false;
        if (every()) call(Hook::Mf_onTrackStart);
        while (bytesLeft_ > 0) {
            const std::int32_t delta = readVarLen();
            currentTime_ = toInt32(static_cast<std::uint32_t>(currentTime_) + static_cast<std::uint32_t>(delta));
            // Reaching 2^63 ticks would take 2^32 deltas: no input is that
            // long, so the plain signed sum cannot overflow.
            currentTime64_ += delta;
            const int b = getByte();
            if (continuationPending && b != 0xF7) fail("didn't find expected continuation of a sysex");
            // A system status byte becomes the current status only when
            // channel status is not kept across it.
            const bool system = b >= 0xF0;
            if (b & 0x80) {
                if (!system || !in_.keepRunningStatus) status = b;
                running = false;
            } else if (status == 0) {
                fail("unexpected running status");
            } else {
                running = true;
            }
            static constexpr int dataBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0};
            const int n = dataBytes[status >> 4];
            if (n != 0 && !system) {
                const int first = running ? b : getByte();
                const int second = n == 2 ? getByte() : 0;
                channelEvent(status, first, second);
            } else if (b == 0xFF) {
                const int type = getByte();
                const std::int32_t length = readVarLen();
                message_.clear();
                collect(length, b);
                metaEvent(type);
            } else if (b == 0xF0) {
                const std::int32_t length = readVarLen();
                message_.assign(1, static_cast<char>(0xF0));
                const int last = collect(length, 0xF0);
                if (last == 0xF7 || !in_.joinSysex) {
                    if (every()) call(Hook::Mf_onSysex, {static_cast<int>(message_.size())}, message_);
                } else {
                    continuationPending = true;
                }
            } else if (b == 0xF7) {
                const std::int32_t length = readVarLen();
                if (!continuationPending) message_.clear();
                const int last = collect(length, 0xF7);
                if (!continuationPending) {
                    if (every()) call(Hook::Mf_onEscape, {static_cast<int>(message_.size())}, message_);
                } else if (last == 0xF7) {
                    if (every()) call(Hook::Mf_onSysex, {static_cast<int>(message_.size())}, message_);
                    continuationPending = false;
                }
            } else {
                char text[32];
                std::snprintf(text, sizeof text, "unexpected byte: 0x%02x", static_cast<unsigned>(b));
                fail(text);
            }
        }
        if (every()) call(Hook::Mf_onTrackEnd);
    }

    void channelEvent(int status, int first, int second) {
        if (!every()) return;
        const int channel = status & 0x0F;
        switch (status >> 4) {
        case 0x8: call(Hook::Mf_onNoteOff, {channel, first, second}); break;
        case 0x9: call(Hook::Mf_onNoteOn, {channel, first, second}); break;
        case 0xA: call(Hook::Mf_onKeyPressure, {channel, first, second}); break;
        case 0xB: call(Hook::Mf_onController, {channel, first, second}); break;
        case 0xC: call(Hook::Mf_onProgram, {channel, first}); break;
        case 0xD: call(Hook::Mf_onChannelPressure, {channel, first}); break;
        case 0xE: call(Hook::Mf_onPitchBend, {channel, first, second}); break;
        }
    }

    void metaEvent(int type) {
        const int length = static_cast<int>(message_.size());
        if (type >= 0x01 && type <= 0x0F) {
            call(Hook::Mf_onText, {type, length}, message_);  // installed in every hook set
            return;
        }
        if (!every()) return;
        switch (type) {
        case 0x00: call(Hook::Mf_onSequenceNumber, {messageByte(0) * 256 + messageByte(1)}); break;
        case 0x2F: call(Hook::Mf_onEndOfTrack); break;
        case 0x51:
            call(Hook::Mf_onTempo, {(messageByte(0) << 16) + (messageByte(1) << 8) + messageByte(2)});
            break;
        case 0x54:
            call(Hook::Mf_onSmpteOffset,
                 {messageByte(0), messageByte(1), messageByte(2), messageByte(3), messageByte(4)});
            break;
        case 0x58:
            call(Hook::Mf_onTimeSignature, {messageByte(0), messageByte(1), messageByte(2), messageByte(3)});
            break;
        case 0x59: call(Hook::Mf_onKeySignature, {messageByte(0), messageByte(1)}); break;
        case 0x7F: call(Hook::Mf_onSequencerSpecific, {length}, message_); break;
        default: call(Hook::Mf_onOtherMeta, {type, length}, message_); break;
        }
    }
};

}  // namespace

HookTrace referenceRead(const ReferenceInput &input) { return Reference(input).run(); }
