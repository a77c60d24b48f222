#include "events/held_events.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace scan {

// The layout of one event: a byte with the type in its low four bits and
// bit 4 set when the track differs from the previous event's; then the
// track (when it differs), the ticks since the previous event of the same
// track (since the track's start for its first), and the text's length, each
// as a base-128 number, least significant group first; then the text.
constexpr unsigned char kNewTrack = 0x10;

// Ticks are stored and differenced as their 64 bits, wrapping round, so that
// a track that runs back below an earlier tick costs no special case.
constexpr std::uint64_t tickBits(std::int64_t tick) { return static_cast<std::uint64_t>(tick); }
constexpr std::int64_t tickFromBits(std::uint64_t bits) {
    return bits < 0x8000000000000000u ? static_cast<std::int64_t>(bits)
                                      : static_cast<std::int64_t>(bits - 0x8000000000000000u) + INT64_MIN;
}

void HeldEvents::clear() {
    used_ = 0;
    lastTrack_ = 0;
    lastTick_ = 0;
}

void HeldEvents::reserve(std::size_t more) {
    if (capacity_ - used_ >= more) return;
    std::size_t capacity = capacity_ + capacity_ / 2 + 4096;
    if (capacity - used_ < more) capacity = used_ + more;
    auto *grown = static_cast<unsigned char *>(std::realloc(bytes_, capacity));
    if (grown == nullptr) throw std::bad_alloc();
    bytes_ = grown;
    capacity_ = capacity;
}

namespace {

// Writes `value` at `at` as a base-128 number; returns the end.
unsigned char *putNumber(unsigned char *at, std::uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<unsigned char>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<unsigned char>(value);
    return at;
}

// The `length` bytes, from sizeof(Word) to twice that, as two words that
// may overlap.
template <typename Word>
void copyAsTwoWords(unsigned char *to, const unsigned char *from, std::size_t length) {
    Word head;
    Word tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + length - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + length - sizeof tail, &tail, sizeof tail);
}

// Copies `length` bytes, below 128: a short text in two moves (a call to
// memcpy costs more than the copy), a longer one by memcpy. Nothing is read
// outside the text.
void copyShort(unsigned char *to, const unsigned char *from, std::size_t length) {
    if (length >= 16) {
        std::memcpy(to, from, length);
    } else if (length >= 8) {
        copyAsTwoWords<std::uint64_t>(to, from, length);
    } else if (length >= 4) {
        copyAsTwoWords<std::uint32_t>(to, from, length);
    } else {
        for (std::size_t i = 0; i < length; ++i) to[i] = from[i];
    }
}

}  // namespace

void HeldEvents::add(const TextEvent &event) {
    // Nearly every event of a lyrics track: the track of the one before (or
    // track 0 first, where a cursor starts), a delta below 2^14 and a text
    // below 128 bytes.
    const std::uint64_t delta = tickBits(event.tick) - lastTick_;
    const std::size_t length = event.length;
    if (event.track == lastTrack_ && delta < (std::uint64_t{1} << 14) && length < 0x80 &&
        capacity_ - used_ >= 4 + 0x80) {
        unsigned char *at = bytes_ + used_;
        at[0] = static_cast<unsigned char>(event.type & 0x0F);
        if (delta < 0x80) {
            at[1] = static_cast<unsigned char>(delta);
            at += 2;
        } else {
            at[1] = static_cast<unsigned char>(delta | 0x80);
            at[2] = static_cast<unsigned char>(delta >> 7);
            at += 3;
        }
        *at++ = static_cast<unsigned char>(length);
        copyShort(at, event.data, length);
        used_ = static_cast<std::size_t>(at + length - bytes_);
        lastTick_ = tickBits(event.tick);
        return;
    }
    reserve(1 + 3 * 10 + event.length);
    const bool newTrack = used_ == 0 || event.track != lastTrack_;
    if (newTrack) lastTick_ = 0;
    // Written through a local pointer: stores through the store's bytes
    // could otherwise alias the members, which would be read again after
    // each one.
    unsigned char *at = bytes_ + used_;
    *at++ = static_cast<unsigned char>((event.type & 0x0F) | (newTrack ? kNewTrack : 0));
    if (newTrack) at = putNumber(at, event.track);
    at = putNumber(at, tickBits(event.tick) - lastTick_);
    at = putNumber(at, event.length);
    // Most texts are a few bytes: a loop beats a call to memcpy there.
    const unsigned char *data = event.data;
    if (length <= 16) {
        for (std::size_t i = 0; i < length; ++i) at[i] = data[i];
    } else {
        std::memcpy(at, data, length);
    }
    used_ = static_cast<std::size_t>(at + length - bytes_);
    lastTrack_ = event.track;
    lastTick_ = tickBits(event.tick);
}

std::uint64_t HeldEvents::Cursor::number() {
    std::uint64_t value = 0;
    unsigned shift = 0;
    for (;;) {
        const unsigned char group = *at++;
        value |= std::uint64_t{group & 0x7Fu} << shift;
        if ((group & 0x80) == 0) return value;
        shift += 7;
    }
}

bool HeldEvents::Cursor::next(TextEvent &event) {
    if (at == end) return false;
    // Every event takes three bytes at least (its head, its delta and its
    // length); most, no more: the same track, a delta and a length of one
    // byte each.
    if ((at[0] & kNewTrack) == 0 && ((at[1] | at[2]) & 0x80) == 0) {
        tick += at[1];
        event.track = track;
        event.tick = tickFromBits(tick);
        event.type = at[0] & 0x0F;
        event.length = at[2];
        event.data = at + 3;
        at += 3 + event.length;
        return true;
    }
    const unsigned char head = *at++;
    if ((head & kNewTrack) != 0) {
        track = static_cast<std::uint32_t>(number());
        tick = 0;
    }
    tick += number();
    event.track = track;
    event.tick = tickFromBits(tick);
    event.type = head & 0x0F;
    event.length = static_cast<std::size_t>(number());
    event.data = at;
    at += event.length;
    return true;
}

}  // namespace scan
