// A file's text events, held until all its texts are read (for the `auto`
// encoding and for --lyrics). Each event is packed into a few bytes beside
// its text: a short event costs about as much again as its text.
#pragma once

#include "events/text_event.h"

#include <cstddef>
#include <cstdlib>

namespace scan {

class HeldEvents {
public:
    HeldEvents() = default;
    ~HeldEvents() { std::free(bytes_); }
    HeldEvents(const HeldEvents &) = delete;
    HeldEvents &operator=(const HeldEvents &) = delete;

    void clear();
    void add(const TextEvent &event);
    // The bytes that the events take in the store.
    std::size_t size() const { return used_; }

    // Calls visit(const TextEvent &) for each held event in order; the data
    // point into the store.
    template <typename Visit>
    void forEach(Visit &&visit) const {
        Cursor cursor{bytes_, bytes_ + used_};
        TextEvent event{};
        while (cursor.next(event)) visit(event);
    }

private:
    struct Cursor {
        const unsigned char *at;
        const unsigned char *end;
        std::uint32_t track = 0;
        std::uint64_t tick = 0;  // the bits of the signed tick
        bool next(TextEvent &event);
        std::uint64_t number();
    };
    void reserve(std::size_t more);

    // A block of its own, grown with realloc: a large block then grows in
    // place (by remapping) instead of being copied beside its old self.
    unsigned char *bytes_ = nullptr;
    std::size_t used_ = 0;
    std::size_t capacity_ = 0;
    std::uint32_t lastTrack_ = 0;
    std::uint64_t lastTick_ = 0;  // the bits of the signed tick
};

}  // namespace scan
