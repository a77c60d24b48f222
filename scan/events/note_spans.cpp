#include "events/note_spans.h"

#include <algorithm>

namespace scan {

void NoteSpans::clear() {
    spans_.clear();
    sorted_ = true;
    silence();
}

void NoteSpans::startTrack(std::uint32_t track) {
    track_ = track;
    awaiting_ = false;
    pendingSlot_ = kNone;
    lastSpan_ = kNone;
    lastMayBreak_ = true;
    silence();
}

void NoteSpans::silence() {
    // 16 KiB each time: only where a note was kept since the last time.
    if (!anyKept_) return;
    sounding_.fill(kSilent);
    anyKept_ = false;
}

void NoteSpans::text(const unsigned char *data, std::size_t length, bool lineEnd) {
    const bool breakFirst = length > 0 && (data[0] == '\\' || data[0] == '\r' || data[0] == '\n');
    // A note that no break can follow is forgotten, so that the kept notes
    // are about the verse breaks, not every syllable.
    if (!lastMayBreak_ && !breakFirst) {
        if (pendingSlot_ != kNone) {
            sounding_[pendingSlot_] = kSilent;
        } else if (lastSpan_ != kNone && lastSpan_ + 1 == spans_.size()) {
            spans_.pop_back();
        }
    }
    lastMayBreak_ = lineEnd;
    pendingSlot_ = kNone;
    lastSpan_ = kNone;
    awaiting_ = true;
}

void NoteSpans::keepOn(int channel, int key, std::int64_t tick) {
    std::int64_t &start = sounding_[slot(channel, key)];
    // A note kept that is struck again ends there.
    if (start != kSilent) keepOff(channel, key, tick);
    if (!awaiting_) return;
    awaiting_ = false;
    start = tick;
    anyKept_ = true;
    pendingSlot_ = slot(channel, key);
}

void NoteSpans::keepOff(int channel, int key, std::int64_t tick) {
    std::int64_t &start = sounding_[slot(channel, key)];
    if (start == kSilent) return;
    if (!spans_.empty() && (spans_.back().track > track_ ||
                            (spans_.back().track == track_ && spans_.back().start > start)))
        sorted_ = false;
    spans_.push_back({track_, start, std::max(start, tick)});
    start = kSilent;
    if (slot(channel, key) == pendingSlot_) {
        pendingSlot_ = kNone;
        lastSpan_ = spans_.size() - 1;
    }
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
