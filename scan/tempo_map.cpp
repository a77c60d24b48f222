#include "tempo_map.h"

#include <algorithm>

namespace scan {

namespace {

// The tempo in force before a track's first tempo event.
constexpr std::uint32_t kDefaultTempo = 500000;

}  // namespace

void TempoMap::start(int format, int division) {
    changes_.clear();
    perTrack_ = format == 2;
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
    // (drop-frame) frames a second.
    const int framesPerSecond = 256 - (field >> 8);
    const int ticksPerFrame = field & 0xFF;
    if (ticksPerFrame == 0) return;
    kind_ = Kind::Smpte;
    ticksPerSecond_ =
        (framesPerSecond == 29 ? 29.97 : double(framesPerSecond)) * ticksPerFrame;
}

void TempoMap::addTempo(std::uint32_t track, std::uint64_t tick, std::uint32_t tempo) {
    if (kind_ != Kind::Metrical || (!perTrack_ && track != 0)) return;
    const std::optional<double> at = seconds(track, tick);
    changes_.push_back({track, tick, at.value_or(0), tempo});
}

std::optional<double> TempoMap::seconds(std::uint32_t track, std::uint64_t tick) const {
    if (kind_ == Kind::Smpte) return double(tick) / ticksPerSecond_;
    if (kind_ != Kind::Metrical) return std::nullopt;
    const std::uint32_t mapTrack = perTrack_ ? track : 0;
    // The last change at or before (mapTrack, tick).
    const auto after = std::upper_bound(
        changes_.begin(), changes_.end(), std::make_pair(mapTrack, tick),
        [](const std::pair<std::uint32_t, std::uint64_t> &key, const Change &change) {
            return key.first < change.track || (key.first == change.track && key.second < change.tick);
        });
    Change base{mapTrack, 0, 0.0, kDefaultTempo};
    if (after != changes_.begin() && std::prev(after)->track == mapTrack) base = *std::prev(after);
    return base.seconds + double(tick - base.tick) * base.tempo / (1e6 * ticksPerQuarter_);
}

}  // namespace scan
