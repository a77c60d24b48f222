// The notes of a file as spans of ticks, for --lrc: where a sung syllable's
// note ends, so that a verse break can be timed when the singing stops. Only
// the first note after each text of a track is kept: the one a syllable
// there may be sung on.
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
    // A text that may be a syllable, in the current track, of `length`
    // bytes, and whether it holds a CR or an LF: the next note that begins
    // is kept. The note of the text before it is kept only where a verse
    // break may follow that text: where it holds a line end, or this one
    // begins with one or with a '\'.
    void text(const unsigned char *data, std::size_t length, bool lineEnd);
    // A note-on (velocity above 0) or a note-off (a note-on of velocity 0
    // included) at `tick` of the current track.
    // Most notes are none that is kept: those cost a look-up alone.
    void noteOn(int channel, int key, std::int64_t tick) {
        if (awaiting_ || sounding_[slot(channel, key)] != kSilent) keepOn(channel, key, tick);
    }
    void noteOff(int channel, int key, std::int64_t tick) {
        if (sounding_[slot(channel, key)] != kSilent) keepOff(channel, key, tick);
    }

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
    static std::size_t slot(int channel, int key) {
        return static_cast<std::size_t>((channel & 0x0F) * 128 + (key & 0x7F));
    }
    void keepOn(int channel, int key, std::int64_t tick);
    void keepOff(int channel, int key, std::int64_t tick);
    void sort() const;
    // Every slot silent again.
    void silence();

    std::uint32_t track_ = 0;
    bool awaiting_ = false;  // a text came, and no note since
    // The last text's note: sounding in slot `pendingSlot_`, or ended as span
    // `lastSpan_`; and whether a break may follow that text all the same.
    std::size_t pendingSlot_ = kNone;
    std::size_t lastSpan_ = kNone;
    bool lastMayBreak_ = true;
    static constexpr std::size_t kNone = ~std::size_t{0};
    // The start of the note kept on each channel and key, or kSilent.
    std::array<std::int64_t, 16 * 128> sounding_{};
    bool anyKept_ = true;  // a slot may be sounding: at first, none is known
    mutable std::vector<Span> spans_;
    mutable bool sorted_ = true;
};

}  // namespace scan
