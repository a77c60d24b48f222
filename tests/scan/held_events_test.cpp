// The held store gives back each event as it was added: every track, tick
// and text, about the edges of its short forms (a delta of one byte or two,
// a text below 128 bytes, the same track as the event before) and of its
// growth.
#include "events/held_events.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Held {
    std::uint32_t track;
    std::int64_t tick;
    int type;
    std::string text;
};

TEST(HeldEventsTest, EachEventComesBackAsItWasAdded) {
    const std::int64_t deltas[] = {0, 1, 127, 128, 16383, 16384, 1 << 21, -1, -200, INT64_MAX / 2};
    // Every length that the short copy splits differently, and about 128.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 20; ++length) lengths.push_back(length);
    for (const std::size_t length : {126u, 127u, 128u, 129u, 300u}) lengths.push_back(length);
    std::vector<Held> events;
    std::int64_t tick = 0;
    std::uint32_t track = 0;
    for (int round = 0; round < 20; ++round) {
        // A new track now and then, else the one before.
        if (round % 7 == 3) {
            track += round % 2 == 0 ? 1u : 300u;
            tick = 0;
        }
        for (const std::int64_t delta : deltas) {
            for (const std::size_t length : lengths) {
                tick = static_cast<std::int64_t>(static_cast<std::uint64_t>(tick) + static_cast<std::uint64_t>(delta));
                std::string text(length, static_cast<char>('a' + (events.size() % 26)));
                if (length > 0) text[0] = static_cast<char>(0x80 | (events.size() & 0x7F));
                events.push_back({track, tick, 1 + static_cast<int>(events.size() % 15), text});
            }
        }
    }
    scan::HeldEvents held;
    for (int pass = 0; pass < 2; ++pass) {
        held.clear();
        for (const Held &event : events)
            held.add({event.track, event.tick, event.type, reinterpret_cast<const unsigned char *>(event.text.data()),
                      event.text.size()});
        std::size_t at = 0;
        bool same = true;
        held.forEach([&](const scan::TextEvent &event) {
            if (at >= events.size()) {
                same = false;
                return;
            }
            const Held &want = events[at++];
            const std::string text(reinterpret_cast<const char *>(event.data), event.length);
            if (same && (event.track != want.track || event.tick != want.tick || event.type != want.type ||
                         text != want.text)) {
                ADD_FAILURE() << "event " << at - 1 << ": track " << event.track << ", tick " << event.tick;
                same = false;
            }
        });
        EXPECT_TRUE(same);
        EXPECT_EQ(events.size(), at);
    }
}

}  // namespace
