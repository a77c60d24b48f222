// The texts of auto's sample that it has seen, each counted once: a file's
// sample holds tens of thousands of texts, most of them a few syllables
// over and over, so each look-up is one hash and, nearly always, one slot.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

namespace scan {

class SeenTexts {
public:
    // Whether `text` is new; it is seen from now on. The bytes must outlive
    // the set (they are the held texts').
    bool insert(std::string_view text) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        const std::size_t hash = std::hash<std::string_view>{}(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot &slot = slots_[i];
            if (!slot.used) {
                slot = {hash, text.data(), text.size(), true};
                ++used_;
                return true;
            }
            if (slot.hash == hash && slot.length == text.size() &&
                (text.empty() || std::memcmp(slot.data, text.data(), text.size()) == 0))
                return false;
        }
    }

private:
    struct Slot {
        std::size_t hash;
        const char *data;
        std::size_t length;
        bool used;
    };
    // Twice the size, at least half of it empty after each insert: probes
    // stay short, and the loop above always meets an empty slot.
    void grow() {
        std::vector<Slot> old(slots_.empty() ? std::size_t{512} : 2 * slots_.size(), Slot{0, nullptr, 0, false});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const Slot &slot : old) {
            if (!slot.used) continue;
            std::size_t i = slot.hash & mask;
            while (slots_[i].used) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<Slot> slots_;  // a power of two long
    std::size_t used_ = 0;
};

}  // namespace scan
