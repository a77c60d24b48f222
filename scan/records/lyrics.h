// --lyrics and --lrc: a file's sung words as plain lines of text, or as LRC
// lines with their times.
#pragma once

#include "events/held_events.h"
#include "events/note_spans.h"
#include "records/line_ends.h"
#include "records/output.h"
#include "time/tempo_map.h"
#include "decode/text_decoder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace scan {

struct LyricsStyle {
    // --lyrics, --lrc and --lrc=words: no times, each line's, each syllable's.
    enum class Times { None, Lines, Syllables };
    Times times = Times::None;
    // The file's tempo map, for the times.
    const TempoMap *tempo = nullptr;
    // The file's notes, for the time of a verse break; none: no notes known.
    const NoteSpans *notes = nullptr;
    // --track: the tracks sung, by index (empty or none: the file's choice).
    const std::vector<bool> *tracks = nullptr;
    // Called once before the file's first line, when set; so not at all for
    // a file without lyrics.
    std::function<void()> heading;
};

// Writes the lyrics held in `events`. A karaoke file (a text event that
// begins "@K") is sung in its text events that do not begin with '@', from
// the tracks holding an "@L" or "@T" text, or from every track when none
// does; when it has no such text, in its lyric events as any other file;
// any other file in the lyric events of the first track that has any. With
// tracks chosen, the texts (or lyric events) of those tracks are sung.
// A syllable beginning with '/' starts a line, one beginning with '\' a
// paragraph. CR LF, in one syllable or across two, ends a line. Where the
// syllables hold both a lone CR and a lone LF, a CR ends the line and an LF
// the paragraph; else each line end ends a line, and a second one in a row
// the paragraph.
//
// With times, the lines are LRC: "[ti:TITLE]" and "[ar:ARTIST]" first (see
// SongTitle), then each line as "[mm:ss.xx]TEXT", at the time of its first
// syllable; with each syllable's time, "<mm:ss.xx>" goes before each
// syllable's first character other than a space. A verse break is an empty
// line timed when the last syllable before it ends: at the end of its note
// (the first note of its track that begins at or after it, before the next
// syllable), else a second after it begins; never after the next line's
// start. The brackets [ ] < > of a text are written as their full-width
// forms, which LRC readers take as text. A file that defines no time gets
// its lines without times.
void writeLyrics(const HeldEvents &events, TextDecoder &decoder, const LyricsStyle &style, Output &out);
class SungTexts;
// The same, with what the held events tell of their lyrics learnt as they
// were held: the join then goes through them once.
void writeLyrics(const HeldEvents &events, const SungTexts &texts, TextDecoder &decoder, const LyricsStyle &style,
                 Output &out);

// The lines of text that --lyrics writes of `events` (empty lines left out).
std::uint64_t countLyricLines(const HeldEvents &events, TextDecoder &decoder, const std::vector<bool> &tracks);

// A song's title and artist as LRC and --summary give them: the title from
// the first text or track name that begins "@T", the mark removed, else the
// first track's first name; the artist from a second "@T" text, where there
// is one. Seen text by text, in file order.
class SongTitle {
public:
    void clear();
    void see(const TextEvent &event);
    // Decoded to one line: controls left out, spaces trimmed.
    std::string title(TextDecoder &decoder) const;
    std::string artist(TextDecoder &decoder) const;

private:
    std::optional<std::string> marked_[2];  // the first two @T texts, after the mark
    std::optional<std::string> trackName_;
};

// What a file's texts tell of where its lyrics are sung, learnt text by text
// in file order (see writeLyrics): whether it is a karaoke file, its tracks
// with an "@L" or "@T" text, with syllable texts, its first track with lyric
// events in the tracks chosen, its title, and the line ends of each track's
// syllables of either kind, counted on the bytes.
class SungTexts {
public:
    // A new file; `tracks`: --track's choice, or none (or empty).
    void start(const std::vector<bool> *tracks);
    // `lineEnd`: whether it holds a CR or an LF (holdsLineEnd).
    void see(const TextEvent &event, bool lineEnd);

    // Whether the syllables are the text events (a karaoke file's), else
    // the lyric events.
    bool syllablesInTexts() const;
    // Inline: asked of every held event.
    bool sung(const TextEvent &event, bool inTexts) const {
        if (inTexts) return isSyllableText(event) && singsTrack(event.track);
        return event.type == 0x05 && singsLyricsOf(event.track);
    }
    // A lyric event that no later text can make sung: of a track not
    // chosen, or, with none chosen, of a track after the first with lyric
    // events. Nothing of it need be seen or held, but for auto's sample.
    bool lyricNeverSung(const TextEvent &event) const {
        if (event.type != 0x05) return false;
        return tracks_ != nullptr ? !chosen(event.track) : lyricTrackFound_ && event.track != lyricTrack_;
    }
    // Of a lyric event, only what lyricNeverSung() asks: the first track
    // with lyric events in the tracks chosen (--summary learns the rest from
    // the texts it holds).
    void seeLyric(const TextEvent &event) {
        if (!lyricTrackFound_ && chosen(event.track)) {
            lyricTrackFound_ = true;
            lyricTrack_ = event.track;
        }
    }
    // How the syllables sung end their lines, from their bytes undecoded.
    LineEnds lineEnds(bool inTexts) const;
    const SongTitle &song() const { return song_; }

private:
    bool chosen(std::uint32_t track) const {
        return tracks_ == nullptr || (track < tracks_->size() && (*tracks_)[track]);
    }
    bool singsTrack(std::uint32_t track) const;
    // Whether the lyric events of `track` are sung: those of the tracks
    // chosen, else of the first track with any.
    bool singsLyricsOf(std::uint32_t track) const {
        return lyricTrackFound_ && (tracks_ != nullptr ? chosen(track) : track == lyricTrack_);
    }
    // A text event not beginning with '@'.
    static bool isSyllableText(const TextEvent &event) {
        return event.type == 0x01 && (event.length == 0 || event.data[0] != '@');
    }

    const std::vector<bool> *tracks_ = nullptr;
    bool karaoke_ = false;
    std::set<std::uint32_t> singing_;    // tracks with an @L or @T text
    std::vector<bool> syllableTracks_;  // tracks with a text not beginning with '@'
    bool lyricTrackFound_ = false;
    std::uint32_t lyricTrack_ = 0;
    SongTitle song_;
    // By track: its syllable texts' line ends, and its lyric events'.
    std::vector<LineEndCount> textEnds_;
    std::vector<LineEndCount> lyricEnds_;
};

}  // namespace scan
