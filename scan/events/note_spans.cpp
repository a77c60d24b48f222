#include "events/note_spans.h"

#include <algorithm>

namespace scan {

void NoteSpans::clear() {
    spans_.clear();
    sorted_ = true;
    sounding_.fill(kSilent);
}

void NoteSpans::startTrack(std::uint32_t track) {
    track_ = track;
    sounding_.fill(kSilent);
}

void NoteSpans::noteOn(int channel, int key, std::int64_t tick) {
    std::int64_t &start = sounding_[static_cast<std::size_t>((channel & 0x0F) * 128 + (key & 0x7F))];
    // A note struck again while it sounds ends there.
    if (start != kSilent) noteOff(channel, key, tick);
    start = tick;
}

void NoteSpans::noteOff(int channel, int key, std::int64_t tick) {
    std::int64_t &start = sounding_[static_cast<std::size_t>((channel & 0x0F) * 128 + (key & 0x7F))];
    if (start == kSilent) return;
    if (!spans_.empty() && (spans_.back().track > track_ ||
                            (spans_.back().track == track_ && spans_.back().start > start)))
        sorted_ = false;
    spans_.push_back({track_, start, std::max(start, tick)});
    start = kSilent;
}

void NoteSpans::sort() const {
    std::stable_sort(spans_.begin(), spans_.end(), [](const Span &a, const Span &b) {
        return a.track != b.track ? a.track < b.track : a.start < b.start;
    });
    sorted_ = true;
}

bool NoteSpans::endOfNoteFrom(std::uint32_t track, std::int64_t tick, std::int64_t before, std::int64_t &end) const {
    if (!sorted_) sort();
    const auto first = std::lower_bound(spans_.begin(), spans_.end(), std::make_pair(track, tick),
                                        [](const Span &span, const std::pair<std::uint32_t, std::int64_t> &key) {
                                            return span.track != key.first ? span.track < key.first
                                                                           : span.start < key.second;
                                        });
    if (first == spans_.end() || first->track != track || first->start >= before) return false;
    end = first->end;
    return true;
}

}  // namespace scan
