// An event's time in seconds from its tick, the file's division and tempo
// events, kept as an exact fraction wherever 64 bits hold it.
#pragma once

#include "event_time.h"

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
    void addTempo(std::uint32_t track, std::uint64_t tick, std::uint32_t microsecondsPerQuarter);
    // The time of `tick` in `track`. Tempo events read so far count, each
    // from its own tick on.
    EventTime at(std::uint32_t track, std::uint64_t tick) const {
        // Events come in order: most fall in the span of the one before.
        const std::uint64_t ticks = tick - spanFrom_;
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
        std::uint64_t tick;
        std::uint32_t tempo;  // microseconds per quarter note from here on
        EventTime time;       // at `tick`
    };
    enum class Kind { Undefined, Metrical, Smpte };
    const Change *changeBefore(std::uint32_t track, std::uint64_t tick) const;
    EventTime lookUp(std::uint32_t track, std::uint64_t tick) const;
    // Makes the ticks from `from` of tempo map `track` up to the next change
    // (or 2^32 of them) the span that at() answers without a search.
    void setSpan(std::uint32_t track, std::uint64_t from, std::uint32_t tempo,
                 const EventTime &time) const;

    Kind kind_ = Kind::Undefined;
    bool perTrack_ = false;  // format 2: each track has its own tempo map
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
