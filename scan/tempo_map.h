// An event's time in seconds from its tick, the file's division and tempo
// events.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace scan {

class TempoMap {
public:
    // A new file: its header's format and division (the plain 16-bit field).
    void start(int format, int division);
    // A tempo event at `tick` of `track`; ignored where the map does not
    // take that track's tempo events, or the division is not metrical.
    void addTempo(std::uint32_t track, std::uint64_t tick, std::uint32_t microsecondsPerQuarter);
    // The time of `tick` in `track`, or nothing when the division defines
    // none. Tempo events read so far count, each from its own tick on.
    std::optional<double> seconds(std::uint32_t track, std::uint64_t tick) const;

private:
    struct Change {
        std::uint32_t track;
        std::uint64_t tick;
        double seconds;  // at `tick`
        std::uint32_t tempo;
    };
    enum class Kind { Undefined, Metrical, Smpte };

    Kind kind_ = Kind::Undefined;
    bool perTrack_ = false;  // format 2: each track has its own tempo map
    double ticksPerQuarter_ = 0;
    double ticksPerSecond_ = 0;
    std::vector<Change> changes_;  // in file order, so by track, then tick
};

}  // namespace scan
