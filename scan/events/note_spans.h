// The notes of a file as spans of ticks, for --lrc: where a sung syllable's
// note ends, so that a verse break can be timed when the singing stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace scan {

class NoteSpans {
public:
    void clear();
    // A new track: notes still sounding in the one before are dropped.
    void startTrack(std::uint32_t track);
    // A note-on (velocity above 0) or a note-off (a note-on of velocity 0
    // included) at `tick` of the current track.
    void noteOn(int channel, int key, std::int64_t tick);
    void noteOff(int channel, int key, std::int64_t tick);

    // The end of the first note of `track` that begins at or after `tick`
    // and before `before`; false where there is none.
    bool endOfNoteFrom(std::uint32_t track, std::int64_t tick, std::int64_t before, std::int64_t &end) const;

private:
    struct Span {
        std::uint32_t track;
        std::int64_t start;
        std::int64_t end;
    };
    static constexpr std::int64_t kSilent = INT64_MIN;
    void sort() const;

    std::uint32_t track_ = 0;
    // The start of the note sounding on each channel and key, or kSilent.
    std::array<std::int64_t, 16 * 128> sounding_{};
    mutable std::vector<Span> spans_;
    mutable bool sorted_ = true;
};

}  // namespace scan
