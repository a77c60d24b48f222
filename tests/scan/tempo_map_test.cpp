// The tempo map on its own: its work in any order of arrival, counted rather
// than timed; the merge of every track's tempo events; and its times where
// the exact sum no longer fits in 64 bits.
#include "time/tempo_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using scan::EventTime;
using scan::TempoMap;

constexpr std::uint32_t kDefault = 500000;

// The seconds at `tick` of a map whose changes are given in tick order, from
// tick 0 at the default tempo, in long double.
long double expectedSeconds(const std::vector<std::pair<std::int64_t, std::uint32_t>> &changes,
                            std::int64_t tick, long double ticksPerQuarter) {
    long double micros = 0;
    std::int64_t at = 0;
    std::uint32_t tempo = kDefault;
    for (const auto &[from, value] : changes) {
        if (from > tick) break;
        micros += static_cast<long double>(from - at) * tempo;
        at = from;
        tempo = value;
    }
    micros += static_cast<long double>(tick - at) * tempo;
    return micros / (ticksPerQuarter * 1e6L);
}

// N tempo events each behind the one before (deltas that read as
// negative), in order, and in an order that zigzags: the map computes each
// change's time once, whatever the order, and the times are right.
TEST(TempoMapTest, WorkGrowsLinearlyInAnyOrder) {
    // The smallest first: a map whose work grows faster fails there, at once.
    for (const std::int64_t n : {1000, 10000, 100000}) {
        SCOPED_TRACE(n);
        std::vector<std::pair<std::int64_t, std::uint32_t>> sorted;
        for (std::int64_t k = 1; k <= n; ++k) sorted.emplace_back(10 * k, static_cast<std::uint32_t>(400000 + k));
        const auto orders = {
            std::vector<std::size_t>{},  // backward
            std::vector<std::size_t>{1},  // forward
            std::vector<std::size_t>{2},  // zigzag: from both ends in turn
        };
        for (const auto &order : orders) {
            TempoMap map;
            map.start(1, 96);
            for (std::int64_t i = 0; i < n; ++i) {
                std::int64_t k;
                if (order.empty()) {
                    k = n - 1 - i;
                } else if (order[0] == 1) {
                    k = i;
                } else {
                    k = i % 2 == 0 ? i / 2 : n - 1 - i / 2;
                }
                map.addTempo(0, sorted[static_cast<std::size_t>(k)].first,
                             sorted[static_cast<std::size_t>(k)].second);
            }
            const std::int64_t last = 10 * n + 5;
            const EventTime time = map.at(0, last);
            ASSERT_EQ(static_cast<std::uint64_t>(n), map.recomputations());
            EXPECT_NEAR(static_cast<double>(expectedSeconds(sorted, last, 96)), time.seconds(), 1e-9);
            EXPECT_NEAR(static_cast<double>(expectedSeconds(sorted, 55, 96)), map.at(0, 55).seconds(), 1e-12);
            EXPECT_EQ(static_cast<std::uint64_t>(n), map.recomputations());
        }
    }
}

// Looked up after each change, in order (as a file that needs its times
// early would): each change is computed once; one behind them all costs the
// changes after it, once.
TEST(TempoMapTest, LookUpsBetweenChangesRecomputeNothingBehindThem) {
    TempoMap map;
    map.start(0, 100);
    for (std::int64_t k = 1; k <= 1000; ++k) {
        map.addTempo(0, 100 * k, 1000000);
        EXPECT_EQ(0.5 + static_cast<double>(k - 1), map.at(0, 100 * k).seconds());
    }
    EXPECT_EQ(1000u, map.recomputations());
    map.addTempo(0, 50, 250000);
    EXPECT_EQ(0.25 + 0.125, map.at(0, 100).seconds());
    EXPECT_EQ(1000u + 1001u, map.recomputations());
}

// Formats 0 and 1 merge every track's tempo events by tick; at one tick the
// later track's (and within a track the later read) is the one that holds;
// with the conductor only, the first track's alone; format 2 a map per track.
TEST(TempoMapTest, TracksMergedByTick) {
    struct Case {
        int format;
        bool conductorOnly;
        double a;  // track 0 at tick 200
        double b;  // track 2 at tick 200
    };
    // Track 0: 1 s a quarter from 100. Track 1: 2 s a quarter from 0, then
    // 0.25 s from 100. Track 2: 0.1 s, then 0.2 s, both at 50.
    const Case cases[] = {
        // 0-50 at 2 s, 50-100 at 0.2 s, 100-200 at 0.25 s (track 1 after track 0 at 100).
        {1, false, 1.0 + 0.1 + 0.25, 1.0 + 0.1 + 0.25},
        {0, false, 1.0 + 0.1 + 0.25, 1.0 + 0.1 + 0.25},
        // The first track's: 0.5 s to 100, then 1 s.
        {1, true, 0.5 + 1.0, 0.5 + 1.0},
        // Each its own: track 2 at 0.25 s to 50, then 0.2 s a quarter.
        {2, false, 0.5 + 1.0, 0.25 + 0.3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << (c.conductorOnly ? " conductor only" : ""));
        TempoMap map;
        map.start(c.format, 100, c.conductorOnly);
        map.addTempo(0, 100, 1000000);
        map.addTempo(1, 0, 2000000);
        map.addTempo(1, 100, 250000);
        map.addTempo(2, 50, 100000);
        map.addTempo(2, 50, 200000);
        EXPECT_DOUBLE_EQ(c.a, map.at(0, 200).seconds());
        EXPECT_DOUBLE_EQ(c.b, map.at(2, 200).seconds());
    }
}

// Past 2^64 microseconds times the division the exact fraction cannot hold
// the time: it goes on as a double, and is still right to its precision.
// 600 changes 2^31 ticks apart at the slowest tempo pass 2^64 after 512.
TEST(TempoMapTest, TimesWhoseExactProductPasses64Bits) {
    constexpr std::int64_t kStep = std::int64_t{1} << 31;
    constexpr std::uint32_t kSlowest = 0xFFFFFF;
    for (const std::int64_t changes : {511, 512, 513, 600}) {
        SCOPED_TRACE(changes);
        TempoMap map;
        map.start(1, 1);
        std::vector<std::pair<std::int64_t, std::uint32_t>> sorted;
        for (std::int64_t k = 1; k <= changes; ++k) {
            map.addTempo(0, k * kStep, kSlowest);
            sorted.emplace_back(k * kStep, kSlowest);
        }
        for (const std::int64_t tick : {changes * kStep, changes * kStep + kStep - 1, (changes + 1) * kStep}) {
            const long double expected = expectedSeconds(sorted, tick, 1);
            const EventTime time = map.at(0, tick);
            EXPECT_NEAR(1.0, time.seconds() / static_cast<double>(expected), 1e-12) << tick;
        }
    }
}

}  // namespace
