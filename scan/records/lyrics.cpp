#include "records/lyrics.h"

#include "records/line_ends.h"
#include "records/number_format.h"
#include "utf8.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scan {

namespace {

constexpr int kTextType = 0x01;
constexpr int kTrackNameType = 0x03;
constexpr int kLyricType = 0x05;

bool startsWith(const TextEvent &event, const char *prefix) {
    for (std::size_t i = 0; prefix[i] != '\0'; ++i)
        if (i >= event.length || event.data[i] != static_cast<unsigned char>(prefix[i])) return false;
    return true;
}


// Joins syllables into lines. A break is only noted when asked for, and
// made when the next character comes: so breaks in a row count once, the
// stronger one winning, and none is made before the first word or after
// the last. Empty lines are held back the same way, so that two never
// follow each other and none ends the lyrics.
template <typename Out>
class LineJoiner {
public:
    LineJoiner(Out &out, LineEnds ends, const LyricsStyle &style, const std::string &title,
               const std::string &artist)
        : out_(out), ends_(ends), style_(style), title_(title), artist_(artist) {}

    // The syllable whose text comes next.
    void startSyllable(const TextEvent &event) {
        track_ = event.track;
        tick_ = event.tick;
        tagged_ = false;
    }
    void lineBreak() {
        if (pending_ == Break::None) pending_ = Break::Line;
    }
    void paragraphBreak() { pending_ = Break::Paragraph; }

    void append(std::string_view text) {
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            const bool afterCr = afterCr_;
            afterCr_ = c == '\r';
            if (c == '\r' || (c == '\n' && !afterCr)) {
                lineEnd(c);
            } else if (c == '\n') {
                // The LF of a CR LF: the CR has ended the line.
            } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                // Other control characters are dropped: plain text only.
            } else {
                if (pending_ != Break::None) {
                    emit();
                    if (pending_ == Break::Paragraph) emptyLine();
                    pending_ = Break::None;
                }
                endsInARow_ = 0;
                const std::string_view wide = style_.times == LyricsStyle::Times::None ? std::string_view()
                                                                                       : fullWidth(c);
                if (wide.empty()) {
                    put(c);
                } else {
                    for (char w : wide) put(w);
                }
            }
        }
    }

    void finish() { emit(); }

private:
    enum class Break { None, Line, Paragraph };
    // Where a syllable's text begins in the line, and the syllable's tick.
    struct Tag {
        std::size_t at;
        std::uint32_t track;
        std::int64_t tick;
    };

    void lineEnd(char c) {
        if (ends_ == LineEnds::CrLineLfVerse) {
            if (c == '\r') {
                lineBreak();
            } else {
                paragraphBreak();
            }
            return;
        }
        // The second line end in a row leaves an empty line: a verse.
        if (++endsInARow_ == 1) {
            lineBreak();
        } else {
            paragraphBreak();
        }
    }

    // Only the tags that are written are kept: without times none, with the
    // lines' times the first of each line. `at` is from the line's start.
    void tag(std::size_t at) {
        tagged_ = true;
        if (style_.times == LyricsStyle::Times::Syllables ||
            (style_.times == LyricsStyle::Times::Lines && tags_.empty()))
            tags_.push_back({at, track_, tick_});
    }

    // A line is written out as it grows, so that a huge syllable needs no
    // more room than a short one; the spaces after its last other character
    // are only counted until another character comes, since the line's end
    // drops them.
    void put(char c) {
        if (c == ' ') {
            ++spaces_;
            return;
        }
        // The syllable's tag stands before its first character but a space.
        if (!tagged_) tag(flushed_ + line_.size() + spaces_);
        sungTrack_ = track_;
        sungTick_ = tick_;
        if (spaces_ > 0) {
            if (line_.size() + spaces_ > kLineHeld) {
                writeHeld();
                flushed_ += spaces_;
                for (; spaces_ > 0; --spaces_) out_.put(' ');
            } else {
                line_.append(spaces_, ' ');
                spaces_ = 0;
            }
        }
        line_ += c;
        if (line_.size() >= kLineHeld) writeHeld();
    }

    void emit() {
        // The rest of the syllable, if any, begins the next line.
        tagged_ = false;
        spaces_ = 0;
        // A line of spaces alone (or nothing) is empty: line_ holds spaces
        // only before another character.
        if (!started_ && line_.empty()) {
            emptyLine();
            return;
        }
        writeHeld();
        out_.endRecord();
        // Its last syllable is the one that a verse break after it follows.
        endedTrack_ = sungTrack_;
        endedTick_ = sungTick_;
        written_ = true;
        started_ = false;
        flushed_ = 0;
        tags_.clear();
    }
    void emptyLine() { emptyPending_ = written_; }

    void first() {
        if (style_.heading) style_.heading();
        if (style_.times == LyricsStyle::Times::None) return;
        const std::pair<const char *, const std::string &> tags[] = {{"[ti:", title_}, {"[ar:", artist_}};
        for (const auto &[tag, value] : tags) {
            if (value.empty()) continue;
            out_.put(tag);
            for (char c : value) {
                const std::string_view wide = fullWidth(c);
                if (wide.empty()) {
                    out_.put(std::string_view(&c, 1));
                } else {
                    out_.put(wide);
                }
            }
            out_.put(']');
            out_.endRecord();
        }
    }

    // A bracket of the text in its full-width form, "" for any other
    // character: LRC readers take "[", "<" and what follows for tags.
    static std::string_view fullWidth(char c) {
        switch (c) {
        case '[': return "\xEF\xBC\xBB";
        case ']': return "\xEF\xBC\xBD";
        case '<': return "\xEF\xBC\x9C";
        case '>': return "\xEF\xBC\x9E";
        default: return {};
        }
    }

    // A verse break's time, before a line at `next`: when the last syllable
    // sung ends, but no later than `next`.
    EventTime breakTime(const EventTime &next) const {
        const TempoMap &tempo = *style_.tempo;
        // The note must begin before the next syllable of the same track.
        const std::int64_t bound = !tags_.empty() && tags_.front().track == endedTrack_ ? tags_.front().tick
                                                                                      : INT64_MAX;
        std::int64_t endTick = 0;
        EventTime end;
        if (style_.notes != nullptr && style_.notes->endOfNoteFrom(endedTrack_, endedTick_, bound, endTick)) {
            end = tempo.at(endedTrack_, endTick);
        } else {
            const EventTime start = tempo.at(endedTrack_, endedTick_);
            if (start.defined()) end = plusMicroseconds(start, kSyllableMicroseconds);
        }
        return end.defined() && !isLater(end, next) ? end : next;
    }

    // Writes what is held of the line, which holds a character other than a
    // space, so a tag; first, for a new line, what comes before its text.
    void writeHeld() {
        if (!started_) {
            if (!written_) first();
            lineTime_ = tags_.empty() ? EventTime{}
                                      : style_.tempo->at(tags_.front().track, tags_.front().tick);
            if (emptyPending_) {
                // Timed, so that a reader darkens the line before it.
                if (lineTime_.defined()) putTime('[', breakTime(lineTime_), ']');
                out_.endRecord();
            }
            emptyPending_ = false;
            started_ = true;
            if (lineTime_.defined()) putTime('[', lineTime_, ']');
            firstTag_ = true;
        }
        const std::string_view line = line_;
        std::size_t from = 0;
        if (lineTime_.defined() && style_.times == LyricsStyle::Times::Syllables) {
            // The tags within what is held, each before its syllable's text.
            std::size_t done = 0;
            for (; done < tags_.size() && tags_[done].at < flushed_ + line.size(); ++done) {
                const Tag &tag = tags_[done];
                out_.put(line.substr(from, tag.at - flushed_ - from));
                putTime('<', firstTag_ ? lineTime_ : style_.tempo->at(tag.track, tag.tick), '>');
                firstTag_ = false;
                from = tag.at - flushed_;
            }
            tags_.erase(tags_.begin(), tags_.begin() + static_cast<std::ptrdiff_t>(done));
        }
        out_.put(line.substr(from));
        flushed_ += line_.size();
        line_.clear();
    }
    void putTime(char open, const EventTime &time, char close) {
        char stamp[40];
        stamp[0] = open;
        char *end = formatLrcTime(stamp + 1, time);
        *end++ = close;
        out_.put(std::string_view(stamp, static_cast<std::size_t>(end - stamp)));
    }

    Out &out_;
    const LineEnds ends_;
    const LyricsStyle &style_;
    const std::string &title_;
    const std::string &artist_;
    static constexpr std::size_t kLineHeld = 1 << 12;
    // A syllable without a note of its own lasts this long.
    static constexpr std::uint64_t kSyllableMicroseconds = 1000000;

    std::string line_;        // the line's bytes not yet written
    std::size_t flushed_ = 0;  // the line's bytes written before them
    std::size_t spaces_ = 0;   // spaces after them
    bool started_ = false;     // part of the line is written
    EventTime lineTime_;       // the time of a started line, when it has one
    bool firstTag_ = false;    // the line's first tag is still to come
    std::vector<Tag> tags_;  // of the line, in order, those not yet written
    Break pending_ = Break::None;
    bool written_ = false;
    bool emptyPending_ = false;
    bool afterCr_ = false;     // the last character was a CR, maybe in the syllable before
    unsigned endsInARow_ = 0;  // line ends since the last character kept
    // The last syllable that put a character other than a space, and the
    // last one of the last line written (a break is only made after one).
    std::uint32_t sungTrack_ = 0;
    std::int64_t sungTick_ = 0;
    std::uint32_t endedTrack_ = 0;
    std::int64_t endedTick_ = 0;
    // The current syllable, and whether its text in the line has its tag.
    std::uint32_t track_ = 0;
    std::int64_t tick_ = 0;
    bool tagged_ = false;
};

// Removes C1 controls (U+0080-U+009F) and layout controls (utf8.h), which a
// terminal may obey: `text` is UTF-8, whole characters.
void dropControls(std::string &text) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (bytes[i] == 0xC2 && i + 1 < text.size() && bytes[i + 1] < 0xA0 && bytes[i + 1] >= 0x80) {
            ++i;
            continue;
        }
        if (i + 2 < text.size() && layoutControl(bytes + i) != 0) {
            i += 2;
            continue;
        }
        text[kept++] = text[i];
    }
    text.resize(kept);
}

// A syllable's text after its `/` or `\` mark, if any.
struct Syllable {
    const TextEvent &event;
    char mark;  // '/', '\\' or 0
    const unsigned char *data;
    std::size_t length;
};

Syllable syllableOf(const TextEvent &event) {
    // The marks are ASCII, tested on the bytes before decoding: in
    // Shift-JIS, for one, 0x5C may decode to a yen sign.
    if (event.length > 0 && (event.data[0] == '/' || event.data[0] == '\\'))
        return {event, static_cast<char>(event.data[0]), event.data + 1, event.length - 1};
    return {event, 0, event.data, event.length};
}

// A title as one line: its controls left out, spaces trimmed.
std::string titleOf(const std::string &bytes, TextDecoder &decoder) {
    std::string title;
    decoder.decode(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), title);
    dropControls(title);
    std::size_t kept = 0;
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) title[kept++] = c;
    title.resize(kept);
    const std::size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return title.substr(first, title.find_last_not_of(' ') + 1 - first);
}

// Hands each decoded piece to `take`.
template <typename Take>
class PieceSink final : public Utf8Sink {
public:
    explicit PieceSink(Take take) : take_(take) {}
    void take(const char *utf8, std::size_t length) override { take_(std::string_view(utf8, length)); }

private:
    Take take_;
};

}  // namespace

void SongTitle::clear() {
    marked_[0].reset();
    marked_[1].reset();
    trackName_.reset();
}

void SongTitle::see(const TextEvent &event) {
    if (event.type != kTextType && event.type != kTrackNameType) return;
    if (startsWith(event, "@T")) {
        for (auto &marked : marked_) {
            if (marked) continue;
            marked.emplace(reinterpret_cast<const char *>(event.data) + 2, event.length - 2);
            return;
        }
        return;
    }
    if (event.type == kTrackNameType && event.track == 0 && !trackName_)
        trackName_.emplace(reinterpret_cast<const char *>(event.data), event.length);
}

std::string SongTitle::title(TextDecoder &decoder) const {
    if (marked_[0]) return titleOf(*marked_[0], decoder);
    return trackName_ ? titleOf(*trackName_, decoder) : std::string();
}

std::string SongTitle::artist(TextDecoder &decoder) const {
    return marked_[1] ? titleOf(*marked_[1], decoder) : std::string();
}

// What the lines of lyrics would be written to, counting those with text.
class LineCount {
public:
    void put(char) { text_ = true; }
    void put(std::string_view text) { text_ = text_ || !text.empty(); }
    void endRecord() {
        lines_ += text_ ? 1 : 0;
        text_ = false;
    }
    std::uint64_t lines() const { return lines_; }

private:
    bool text_ = false;
    std::uint64_t lines_ = 0;
};

void SungTexts::start(const std::vector<bool> *tracks) {
    tracks_ = tracks != nullptr && !tracks->empty() ? tracks : nullptr;
    karaoke_ = false;
    singing_.clear();
    syllableTracks_.clear();
    lyricTrackFound_ = false;
    lyricTrack_ = 0;
    song_.clear();
    textEnds_.clear();
    lyricEnds_.clear();
}


void SungTexts::see(const TextEvent &event, bool lineEnd) {
    // Only texts and track names can name the song: a call saved on each
    // lyric event.
    if (event.type == kTextType || event.type == kTrackNameType) song_.see(event);
    std::vector<LineEndCount> *ends = nullptr;
    if (event.type == kTextType) {
        if (startsWith(event, "@")) {
            karaoke_ = karaoke_ || startsWith(event, "@K");
            if (startsWith(event, "@L") || startsWith(event, "@T")) singing_.insert(event.track);
            return;
        }
        if (syllableTracks_.size() <= event.track) syllableTracks_.resize(event.track + std::size_t{1});
        syllableTracks_[event.track] = true;
        ends = &textEnds_;
    } else if (event.type == kLyricType) {
        seeLyric(event);
        ends = &lyricEnds_;
    } else {
        return;
    }
    if (ends->size() <= event.track) ends->resize(event.track + std::size_t{1});
    const Syllable syllable = syllableOf(event);
    (*ends)[event.track].add(syllable.data, syllable.length, lineEnd);
}

bool SungTexts::singsTrack(std::uint32_t track) const {
    return chosen(track) && (tracks_ != nullptr || singing_.empty() || singing_.count(track) != 0);
}

bool SungTexts::syllablesInTexts() const {
    if (!karaoke_) return false;
    for (std::uint32_t track = 0; track < syllableTracks_.size(); ++track)
        if (syllableTracks_[track] && singsTrack(track)) return true;
    return false;
}

LineEnds SungTexts::lineEnds(bool inTexts) const {
    // The syllables sung are read track after track: their runs join in
    // the tracks' order.
    LineEndCount count;
    const std::vector<LineEndCount> &ends = inTexts ? textEnds_ : lyricEnds_;
    for (std::uint32_t track = 0; track < ends.size(); ++track) {
        if (inTexts ? singsTrack(track) : singsLyricsOf(track)) count.append(ends[track]);
    }
    return count.ends();
}

namespace {

template <typename Out>
void joinLyrics(const HeldEvents &events, const SungTexts &texts, TextDecoder &decoder, const LyricsStyle &style,
                Out &out) {
    const bool inTexts = texts.syllablesInTexts();  // a karaoke file's syllables are in text events
    const auto forEachSyllable = [&](auto visit) {
        events.forEach([&](const TextEvent &event) {
            if (texts.sung(event, inTexts)) visit(syllableOf(event));
        });
    };

    // CR and LF are the same bytes in a set that keeps ASCII letters in
    // place (every set that `auto` picks): then the bytes counted as the
    // texts came tell, undecoded.
    LineEnds ends = LineEnds::EachEndsALine;
    if (decoder.keepsAsciiLetters()) {
        ends = texts.lineEnds(inTexts);
    } else {
        LineEndCount count;
        PieceSink counting([&](std::string_view piece) {
            const auto *bytes = reinterpret_cast<const unsigned char *>(piece.data());
            count.add(bytes, piece.size(), holdsLineEnd(bytes, piece.size()));
        });
        forEachSyllable(
            [&](const Syllable &syllable) { decoder.decodeInSlices(syllable.data, syllable.length, counting); });
        ends = count.ends();
    }

    std::string title;
    std::string artist;
    if (style.times != LyricsStyle::Times::None) {
        title = texts.song().title(decoder);
        artist = texts.song().artist(decoder);
    }
    LineJoiner<Out> joiner(out, ends, style, title, artist);
    // A syllable is decoded a slice at a time; a piece ends on a character
    // boundary, so that no control is cut in two.
    std::string piece;
    PieceSink joining([&](std::string_view utf8) {
        piece.assign(utf8.data(), utf8.size());
        dropControls(piece);
        joiner.append(piece);
    });
    // ASCII in a set that keeps it decodes to itself, with no control that
    // dropControls() takes out: most syllables go to the joiner as they are.
    const bool keepsAscii = decoder.keepsAscii();
    forEachSyllable([&](const Syllable &syllable) {
        joiner.startSyllable(syllable.event);
        if (syllable.mark == '/') joiner.lineBreak();
        if (syllable.mark == '\\') joiner.paragraphBreak();
        if (keepsAscii && isAscii(syllable.data, syllable.length)) {
            joiner.append(std::string_view(reinterpret_cast<const char *>(syllable.data), syllable.length));
        } else {
            decoder.decodeInSlices(syllable.data, syllable.length, joining);
        }
    });
    joiner.finish();
}

SungTexts sungTextsOf(const HeldEvents &events, const std::vector<bool> *tracks) {
    SungTexts texts;
    texts.start(tracks);
    events.forEach([&](const TextEvent &event) { texts.see(event, holdsLineEnd(event.data, event.length)); });
    return texts;
}

}  // namespace

void writeLyrics(const HeldEvents &events, const SungTexts &texts, TextDecoder &decoder, const LyricsStyle &style,
                 Output &out) {
    joinLyrics(events, texts, decoder, style, out);
}

void writeLyrics(const HeldEvents &events, TextDecoder &decoder, const LyricsStyle &style, Output &out) {
    joinLyrics(events, sungTextsOf(events, style.tracks), decoder, style, out);
}

std::uint64_t countLyricLines(const HeldEvents &events, TextDecoder &decoder, const std::vector<bool> &tracks) {
    LineCount count;
    LyricsStyle style;
    style.tracks = &tracks;
    joinLyrics(events, sungTextsOf(events, &tracks), decoder, style, count);
    return count.lines();
}

}  // namespace scan
