// An event's time in seconds from its tick, the file's division and tempo
// events, kept as an exact fraction wherever 64 bits hold it. A tick below 0
// (after delta times that read as negative) comes before the track's start
// and has no time.
//
// Formats 0 and 1 have one map, as players build it: the tempo events of
// every track merged in tick order (of two at one tick, the later track's
// last, and within a track the later read last). With the conductor track
// only (the file format's own reading), the first track's alone. Every other
// format has a map per track.
//
// Tempo events are taken in any order at constant cost and sorted when a time
// is next asked for: a file of N of them, in whatever order they come, costs
// O(N log N) to sort and N times to compute.
#pragma once

#include "time/event_time.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan {

class TempoMap {
public:
    // A new file: its header's format and division (the plain 16-bit field).
    // `conductorOnly`: formats 0 and 1 take the first track's tempo events
    // only.
    void start(int format, int division, bool conductorOnly = false);
    // A tempo event at `tick` of `track`; ignored where the map does not
    // take that track's tempo events, or the division is not metrical.
    void addTempo(std::uint32_t track, std::int64_t tick, std::uint32_t microsecondsPerQuarter);
    // The time of `tick` in `track`. Every tempo event added so far counts,
    // each from its own tick on (one below 0 from tick 0).
    EventTime at(std::uint32_t track, std::int64_t tick) const {
        if (!pending_.empty()) settle();
        // Events come in order: most fall in the span of the one before. A
        // tick below 0 is none of them (its bits are far above any span).
        const std::uint64_t ticks = static_cast<std::uint64_t>(tick) - spanFrom_;
        if (ticks < spanTicks_ && mapOf(track) == spanMap_) {
            EventTime time = spanTime_;
            time.numerator += ticks * spanTempo_;
            return time;
        }
        return lookUp(track, tick);
    }
    // How many times of changes have been computed since start(): the work
    // of the map, which grows linearly with its changes in any order.
    std::uint64_t recomputations() const { return recomputations_; }

private:
    struct Change {
        std::uint32_t map;    // 0, or the track where each has its own
        std::int64_t tick;
        std::uint32_t track;  // orders two changes of the map at one tick
        std::uint32_t tempo;  // microseconds per quarter note from here on
        EventTime time;       // at from()
        // Where the tempo takes effect: no earlier than the track's start.
        std::uint64_t from() const { return tick < 0 ? 0 : static_cast<std::uint64_t>(tick); }
    };
    enum class Kind { Undefined, Metrical, Smpte };
    // Is `a` before `b` in the map? Equal keys keep the order they came in.
    static bool before(const Change &a, const Change &b) {
        if (a.map != b.map) return a.map < b.map;
        if (a.tick != b.tick) return a.tick < b.tick;
        return a.track < b.track;
    }
    std::uint32_t mapOf(std::uint32_t track) const { return perTrack_ ? track : 0; }
    // Sorts the pending changes into the map and computes the times that
    // they change.
    void settle() const;
    const Change *changeBefore(std::uint32_t map, std::int64_t tick) const;
    EventTime lookUp(std::uint32_t track, std::int64_t tick) const;
    // The time at the change at `index`, from the change before it in its
    // map, or from tick 0 at the default tempo for the map's first.
    EventTime timeOf(std::size_t index) const;
    // Makes the ticks from `from` of map `map` up to the next change (or
    // 2^32 of them) the span that at() answers without a search.
    void setSpan(std::uint32_t map, std::uint64_t from, std::uint32_t tempo, const EventTime &time) const;

    Kind kind_ = Kind::Undefined;
    // Each track has its own tempo map: every format but 0 and 1.
    bool perTrack_ = false;
    // Formats 0 and 1 with the first track's tempo events only.
    bool conductorOnly_ = false;
    std::uint64_t ticksPerQuarter_ = 1;
    // SMPTE: microseconds = tick * smpteScale_ / smpteTicks_.
    std::uint64_t smpteScale_ = 0;
    std::uint64_t smpteTicks_ = 1;
    // The changes in map order, with their times; and those added since the
    // last settle, in the order they came.
    mutable std::vector<Change> changes_;
    mutable std::vector<Change> pending_;
    mutable std::uint64_t recomputations_ = 0;
    // Where the last look-up ended: events come in order, so the next one
    // mostly falls under the same change.
    mutable std::size_t hint_ = 0;
    // The span of the last look-up: ticks `spanFrom_` to `spanFrom_ +
    // spanTicks_` (exclusive) of map `spanMap_`, exact all through,
    // `spanTime_` at its start; none while spanTicks_ is 0.
    mutable std::uint32_t spanMap_ = 0;
    mutable std::uint32_t spanTempo_ = 0;
    mutable std::uint64_t spanFrom_ = 0;
    mutable std::uint64_t spanTicks_ = 0;
    mutable EventTime spanTime_;
};

}  // namespace scan
