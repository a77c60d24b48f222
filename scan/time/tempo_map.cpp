#include "time/tempo_map.h"

#include <algorithm>
#include <utility>

namespace scan {

namespace {

// The tempo in force before a track's first tempo event.
constexpr std::uint32_t kDefaultTempo = 500000;

// A tempo is below 2^24 and a step of ticks checked to be below 2^32, so a
// sum up to this bound takes one more step without passing 64 bits.
constexpr std::uint64_t kExactSumLimit = ~std::uint64_t{0} - (std::uint64_t{1} << 56);

// `from` moved on by `ticks` at `tempo` microseconds per quarter note.
EventTime advance(const EventTime &from, std::uint64_t ticks, std::uint32_t tempo,
                  std::uint64_t ticksPerQuarter) {
    EventTime time = from;
    if (from.kind == EventTime::Kind::Exact && (ticks >> 32) == 0 && from.numerator <= kExactSumLimit) {
        time.numerator = from.numerator + ticks * tempo;
        return time;
    }
    time.kind = EventTime::Kind::Approximate;
    time.approximate = from.seconds() + double(ticks) * tempo / (1e6 * double(ticksPerQuarter));
    return time;
}

}  // namespace

void TempoMap::start(int format, int division, bool conductorOnly) {
    changes_.clear();
    pending_.clear();
    recomputations_ = 0;
    hint_ = 0;
    spanTicks_ = 0;
    perTrack_ = format != 0 && format != 1;
    conductorOnly_ = conductorOnly;
    kind_ = Kind::Undefined;
    const auto field = static_cast<std::uint16_t>(division);
    if ((field & 0x8000) == 0) {
        if (field != 0) {
            kind_ = Kind::Metrical;
            ticksPerQuarter_ = field;
        }
        return;
    }
    // The high byte is minus the frames per second; -29 stands for 29.97
    // frames a second (drop-frame).
    const unsigned framesPerSecond = 256u - (field >> 8);
    const unsigned ticksPerFrame = field & 0xFFu;
    if (ticksPerFrame == 0) return;
    kind_ = Kind::Smpte;
    if (framesPerSecond == 29) {
        smpteScale_ = 100000000;  // 1e6 / 29.97 = 1e8 / 2997
        smpteTicks_ = 2997u * ticksPerFrame;
    } else {
        smpteScale_ = 1000000;
        smpteTicks_ = std::uint64_t{framesPerSecond} * ticksPerFrame;
    }
}

void TempoMap::addTempo(std::uint32_t track, std::int64_t tick, std::uint32_t tempo) {
    if (kind_ != Kind::Metrical || (!perTrack_ && conductorOnly_ && track != 0)) return;
    // Its time waits for the next look-up, when every change then known is
    // sorted at once.
    pending_.push_back({mapOf(track), tick, track, tempo, {}});
}

void TempoMap::settle() const {
    spanTicks_ = 0;
    hint_ = 0;
    // A stable sort: of changes with one key, the later read stays later.
    if (!std::is_sorted(pending_.begin(), pending_.end(), before))
        std::stable_sort(pending_.begin(), pending_.end(), before);
    // The times before the first new change stand; those from it on are
    // computed once each. In order, as nearly every file has them, that is
    // the new changes alone.
    const auto first = static_cast<std::size_t>(
        std::upper_bound(changes_.begin(), changes_.end(), pending_.front(), before) - changes_.begin());
    const std::size_t known = changes_.size();
    changes_.insert(changes_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (first < known)
        std::inplace_merge(changes_.begin() + static_cast<std::ptrdiff_t>(first),
                           changes_.begin() + static_cast<std::ptrdiff_t>(known), changes_.end(), before);
    for (std::size_t i = first; i < changes_.size(); ++i) {
        changes_[i].time = timeOf(i);
        ++recomputations_;
    }
}

EventTime TempoMap::timeOf(std::size_t index) const {
    const Change &change = changes_[index];
    if (index > 0 && changes_[index - 1].map == change.map) {
        const Change &before = changes_[index - 1];
        return advance(before.time, change.from() - before.from(), before.tempo, ticksPerQuarter_);
    }
    EventTime start;
    start.kind = EventTime::Kind::Exact;
    start.denominator = ticksPerQuarter_;
    return advance(start, change.from(), kDefaultTempo, ticksPerQuarter_);
}

void TempoMap::setSpan(std::uint32_t map, std::uint64_t from, std::uint32_t tempo,
                       const EventTime &time) const {
    spanTicks_ = 0;
    // advance() stays exact over the whole span only under these bounds.
    if (time.kind != EventTime::Kind::Exact || time.numerator > kExactSumLimit) return;
    std::uint64_t until = from + (std::uint64_t{1} << 32);
    const auto next = std::partition_point(changes_.begin(), changes_.end(), [&](const Change &c) {
        return c.map < map || (c.map == map && c.tick <= static_cast<std::int64_t>(from));
    });
    if (next != changes_.end() && next->map == map && next->from() < until) until = next->from();
    spanMap_ = map;
    spanTempo_ = tempo;
    spanFrom_ = from;
    spanTime_ = time;
    spanTicks_ = until - from;
}

const TempoMap::Change *TempoMap::changeBefore(std::uint32_t map, std::int64_t tick) const {
    const auto atOrBefore = [](const Change &change, std::uint32_t m, std::int64_t k) {
        return change.map < m || (change.map == m && change.tick <= k);
    };
    const std::size_t n = changes_.size();
    if (hint_ < n && atOrBefore(changes_[hint_], map, tick) &&
        (hint_ + 1 == n || !atOrBefore(changes_[hint_ + 1], map, tick)))
        return changes_[hint_].map == map ? &changes_[hint_] : nullptr;
    // The last change at or before (map, tick): of several at one tick, the
    // last in the map's order.
    const auto after = std::partition_point(changes_.begin(), changes_.end(),
                                            [&](const Change &c) { return atOrBefore(c, map, tick); });
    if (after == changes_.begin()) return nullptr;
    hint_ = static_cast<std::size_t>(after - changes_.begin()) - 1;
    return changes_[hint_].map == map ? &changes_[hint_] : nullptr;
}

EventTime TempoMap::lookUp(std::uint32_t track, std::int64_t signedTick) const {
    EventTime time;
    if (signedTick < 0) return time;
    const auto tick = static_cast<std::uint64_t>(signedTick);
    if (kind_ == Kind::Smpte) {
        if ((tick >> 36) == 0) {
            time.kind = EventTime::Kind::Exact;
            time.numerator = tick * smpteScale_;
            time.denominator = smpteTicks_;
        } else {
            time.kind = EventTime::Kind::Approximate;
            time.approximate = double(tick) * double(smpteScale_) / (1e6 * double(smpteTicks_));
        }
        return time;
    }
    if (kind_ != Kind::Metrical) return time;
    const std::uint32_t key = mapOf(track);
    const Change *change = changeBefore(key, signedTick);
    if (change == nullptr) {
        time.kind = EventTime::Kind::Exact;
        time.denominator = ticksPerQuarter_;
        // Before the track's first change: the default tempo from tick 0.
        setSpan(key, 0, kDefaultTempo, time);
        return advance(time, tick, kDefaultTempo, ticksPerQuarter_);
    }
    setSpan(key, change->from(), change->tempo, change->time);
    return advance(change->time, tick - change->from(), change->tempo, ticksPerQuarter_);
}

}  // namespace scan
