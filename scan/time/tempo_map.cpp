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

void TempoMap::start(int format, int division) {
    changes_.clear();
    hint_ = 0;
    spanTicks_ = 0;
    perTrack_ = format != 0 && format != 1;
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
    if (kind_ != Kind::Metrical || (!perTrack_ && track != 0)) return;
    // The new change may end the span.
    spanTicks_ = 0;
    const auto later = [](std::uint32_t t, std::int64_t k, const Change &c) {
        return t < c.track || (t == c.track && k < c.tick);
    };
    if (changes_.empty() || !later(track, tick, changes_.back())) {
        // In order, as nearly every file has them: the times before it stand.
        changes_.push_back({track, tick, tempo, {}});
        changes_.back().time = timeOf(changes_.size() - 1);
        return;
    }
    // Behind a later tick of its track (a delta that read as negative): in
    // its place, and the times of the changes after it in the track again.
    const auto place = std::upper_bound(changes_.begin(), changes_.end(), std::make_pair(track, tick),
                                        [&](const std::pair<std::uint32_t, std::int64_t> &key,
                                            const Change &c) { return later(key.first, key.second, c); });
    const auto index = static_cast<std::size_t>(place - changes_.begin());
    changes_.insert(place, {track, tick, tempo, {}});
    for (std::size_t i = index; i < changes_.size() && changes_[i].track == track; ++i)
        changes_[i].time = timeOf(i);
}

EventTime TempoMap::timeOf(std::size_t index) const {
    const Change &change = changes_[index];
    if (index > 0 && changes_[index - 1].track == change.track) {
        const Change &before = changes_[index - 1];
        return advance(before.time, change.from() - before.from(), before.tempo, ticksPerQuarter_);
    }
    EventTime start;
    start.kind = EventTime::Kind::Exact;
    start.denominator = ticksPerQuarter_;
    return advance(start, change.from(), kDefaultTempo, ticksPerQuarter_);
}

void TempoMap::setSpan(std::uint32_t track, std::uint64_t from, std::uint32_t tempo,
                       const EventTime &time) const {
    spanTicks_ = 0;
    // advance() stays exact over the whole span only under these bounds.
    if (time.kind != EventTime::Kind::Exact || time.numerator > kExactSumLimit) return;
    std::uint64_t until = from + (std::uint64_t{1} << 32);
    const auto next = std::partition_point(changes_.begin(), changes_.end(), [&](const Change &c) {
        return c.track < track || (c.track == track && c.tick <= static_cast<std::int64_t>(from));
    });
    if (next != changes_.end() && next->track == track && next->from() < until) until = next->from();
    spanTrack_ = track;
    spanTempo_ = tempo;
    spanFrom_ = from;
    spanTime_ = time;
    spanTicks_ = until - from;
}

const TempoMap::Change *TempoMap::changeBefore(std::uint32_t track, std::int64_t tick) const {
    const auto before = [](const Change &change, std::uint32_t t, std::int64_t k) {
        return change.track < t || (change.track == t && change.tick <= k);
    };
    const std::size_t n = changes_.size();
    if (hint_ < n && before(changes_[hint_], track, tick) &&
        (hint_ + 1 == n || !before(changes_[hint_ + 1], track, tick)))
        return changes_[hint_].track == track ? &changes_[hint_] : nullptr;
    // The last change at or before (track, tick).
    const auto after = std::partition_point(changes_.begin(), changes_.end(),
                                            [&](const Change &c) { return before(c, track, tick); });
    if (after == changes_.begin()) return nullptr;
    hint_ = static_cast<std::size_t>(after - changes_.begin()) - 1;
    return changes_[hint_].track == track ? &changes_[hint_] : nullptr;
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
    const std::uint32_t key = perTrack_ ? track : 0;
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
