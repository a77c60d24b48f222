// An event's time in seconds from its tick, the file's division and tempo
// events, kept as an exact fraction wherever 64 bits hold it. A tick below 0
// (after delta times that read as negative) comes before the track's start
// and has no time.
#pragma once

#include "time/event_time.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan {

class TempoMap {
public:
    // A new file: its header's format and division (the plain 16-bit field).
    void start(int format, int division);
    // A tempo event at `tick` of `track`; ignored where the map does not
    // take that track's tempo events, or the division is not metrical.
    void addTempo(std::uint32_t track, std::int64_t tick, std::uint32_t microsecondsPerQuarter);
    // The time of `tick` in `track`. Tempo events read so far count, each
    // from its own tick on (one below 0 from tick 0), in the order of their
    // ticks; of two at one tick, the later read.
    EventTime at(std::uint32_t track, std::int64_t tick) const {
        // Events come in order: most fall in the span of the one before. A
        // tick below 0 is none of them (its bits are far above any span).
        const std::uint64_t ticks = static_cast<std::uint64_t>(tick) - spanFrom_;
        if (ticks < spanTicks_ && (perTrack_ ? track : 0) == spanTrack_) {
            EventTime time = spanTime_;
            time.numerator += ticks * spanTempo_;
            return time;
        }
        return lookUp(track, tick);
    }

private:
    struct Change {
        std::uint32_t track;
        std::int64_t tick;
        std::uint32_t tempo;  // microseconds per quarter note from here on
        EventTime time;       // at from()
        // Where the tempo takes effect: no earlier than the track's start.
        std::uint64_t from() const { return tick < 0 ? 0 : static_cast<std::uint64_t>(tick); }
    };
    enum class Kind { Undefined, Metrical, Smpte };
    const Change *changeBefore(std::uint32_t track, std::int64_t tick) const;
    EventTime lookUp(std::uint32_t track, std::int64_t tick) const;
    // The time at the change at `index`, from the change before it in its
    // track, or from tick 0 at the default tempo for the track's first.
    EventTime timeOf(std::size_t index) const;
    // Makes the ticks from `from` of tempo map `track` up to the next change
    // (or 2^32 of them) the span that at() answers without a search.
    void setSpan(std::uint32_t track, std::uint64_t from, std::uint32_t tempo,
                 const EventTime &time) const;

    Kind kind_ = Kind::Undefined;
    // Each track has its own tempo map: every format but 0 and 1, whose
    // first track is the conductor track.
    bool perTrack_ = false;
    std::uint64_t ticksPerQuarter_ = 1;
    // SMPTE: microseconds = tick * smpteScale_ / smpteTicks_.
    std::uint64_t smpteScale_ = 0;
    std::uint64_t smpteTicks_ = 1;
    std::vector<Change> changes_;  // in file order, so by track, then tick
    // Where the last look-up ended: events come in order, so the next one
    // mostly falls under the same change.
    mutable std::size_t hint_ = 0;
    // The span of the last look-up: ticks `spanFrom_` to `spanFrom_ +
    // spanTicks_` (exclusive) of tempo map `spanTrack_`, exact all through,
    // `spanTime_` at its start; none while spanTicks_ is 0.
    mutable std::uint32_t spanTrack_ = 0;
    mutable std::uint32_t spanTempo_ = 0;
    mutable std::uint64_t spanFrom_ = 0;
    mutable std::uint64_t spanTicks_ = 0;
    mutable EventTime spanTime_;
};

}  // namespace scan
