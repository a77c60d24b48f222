#include "lyrics.h"

#include "number_format.h"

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

// How a file's lyrics end their lines. Files that use a lone CR and a lone
// LF both mean two things by them: CR ends a line, LF begins a verse. A file
// that ends its lines with one kind only (LF, CR or CR LF) ends a line with
// each, and leaves a line empty for a verse.
enum class LineEnds { CrLineLfVerse, EachEndsALine };

// Joins syllables into lines. A break is only noted when asked for, and
// made when the next character comes: so breaks in a row count once, the
// stronger one winning, and none is made before the first word or after
// the last. Empty lines are held back the same way, so that two never
// follow each other and none ends the lyrics.
class LineJoiner {
public:
    LineJoiner(Output &out, LineEnds ends, const LyricsStyle &style, const std::string &title)
        : out_(out), ends_(ends), style_(style), title_(title) {}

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

    void append(const std::string &text) {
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
                if (!tagged_ && c != ' ') tag();
                line_ += c;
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
    // lines' times the first of each line.
    void tag() {
        tagged_ = true;
        if (style_.times == LyricsStyle::Times::Syllables ||
            (style_.times == LyricsStyle::Times::Lines && tags_.empty()))
            tags_.push_back({line_.size(), track_, tick_});
    }

    void emit() {
        // The rest of the syllable, if any, begins the next line.
        tagged_ = false;
        const std::size_t end = line_.find_last_not_of(' ');
        if (end == std::string::npos) {
            line_.clear();
            emptyLine();
            return;
        }
        line_.erase(end + 1);
        if (!written_) first();
        if (emptyPending_) out_.endRecord();
        emptyPending_ = false;
        writeLine();
        out_.endRecord();
        written_ = true;
        line_.clear();
        tags_.clear();
    }
    void emptyLine() { emptyPending_ = written_; }

    void first() {
        if (style_.heading) style_.heading();
        if (style_.times == LyricsStyle::Times::None || title_.empty()) return;
        out_.put("[ti:");
        out_.put(title_);
        out_.put(']');
        out_.endRecord();
    }

    // A line holds a character other than a space, so a tag.
    void writeLine() {
        const EventTime time =
            tags_.empty() ? EventTime{} : style_.tempo->at(tags_.front().track, tags_.front().tick);
        if (!time.defined()) {
            out_.put(line_);
            return;
        }
        putTime('[', time, ']');
        if (style_.times == LyricsStyle::Times::Lines) {
            out_.put(line_);
            return;
        }
        const std::string_view line = line_;
        std::size_t from = 0;
        for (const Tag &tag : tags_) {
            out_.put(line.substr(from, tag.at - from));
            putTime('<', &tag == &tags_.front() ? time : style_.tempo->at(tag.track, tag.tick), '>');
            from = tag.at;
        }
        out_.put(line.substr(from));
    }
    void putTime(char open, const EventTime &time, char close) {
        char stamp[40];
        stamp[0] = open;
        char *end = formatLrcTime(stamp + 1, time);
        *end++ = close;
        out_.put(std::string_view(stamp, static_cast<std::size_t>(end - stamp)));
    }

    Output &out_;
    const LineEnds ends_;
    const LyricsStyle &style_;
    const std::string &title_;
    std::string line_;
    std::vector<Tag> tags_;  // of line_, in order
    Break pending_ = Break::None;
    bool written_ = false;
    bool emptyPending_ = false;
    bool afterCr_ = false;     // the last character was a CR, maybe in the syllable before
    unsigned endsInARow_ = 0;  // line ends since the last character kept
    // The current syllable, and whether its text in the line has its tag.
    std::uint32_t track_ = 0;
    std::int64_t tick_ = 0;
    bool tagged_ = false;
};

// Removes C1 controls (U+0080-U+009F), which a terminal may obey.
void dropC1(std::string &text) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\xC2' && i + 1 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) < 0xA0 &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            ++i;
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
std::string titleOf(const unsigned char *data, std::size_t length, TextDecoder &decoder) {
    std::string title;
    decoder.decode(data, length, title);
    dropC1(title);
    std::size_t kept = 0;
    for (char c : title)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) title[kept++] = c;
    title.resize(kept);
    const std::size_t first = title.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return title.substr(first, title.find_last_not_of(' ') + 1 - first);
}

// Which line ends the syllables use, from their texts.
class LineEndCount {
public:
    void add(const unsigned char *data, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            const unsigned char c = data[i];
            if (c == '\n') {
                if (!afterCr_) loneLf_ = true;
            } else if (afterCr_) {
                loneCr_ = true;
            }
            afterCr_ = c == '\r';
        }
    }
    LineEnds ends() const {
        const bool loneCr = loneCr_ || afterCr_;  // a CR at the very end is lone
        return loneCr && loneLf_ ? LineEnds::CrLineLfVerse : LineEnds::EachEndsALine;
    }

private:
    bool afterCr_ = false;
    bool loneCr_ = false;
    bool loneLf_ = false;
};

}  // namespace

void writeLyrics(const HeldEvents &events, TextDecoder &decoder, const LyricsStyle &style, Output &out) {
    bool karaoke = false;
    std::set<std::uint32_t> singing;  // karaoke tracks with an @L or @T text
    bool lyricTrackFound = false;
    std::uint32_t lyricTrack = 0;
    // The title's candidates: the first @T text, the first track's name.
    std::optional<TextEvent> karaokeTitle;
    std::optional<TextEvent> trackName;
    events.forEach([&](const TextEvent &event) {
        if (event.type == kTextType) {
            karaoke = karaoke || startsWith(event, "@K");
            if (startsWith(event, "@L") || startsWith(event, "@T")) singing.insert(event.track);
            if (!karaokeTitle && startsWith(event, "@T")) karaokeTitle = event;
        } else if (event.type == kLyricType && !lyricTrackFound) {
            lyricTrackFound = true;
            lyricTrack = event.track;
        } else if (event.type == kTrackNameType && event.track == 0 && !trackName) {
            trackName = event;
        }
    });
    const auto forEachSyllable = [&](auto visit) {
        events.forEach([&](const TextEvent &event) {
            const bool sung = karaoke ? event.type == kTextType && !startsWith(event, "@") &&
                                            (singing.empty() || singing.count(event.track) != 0)
                                      : event.type == kLyricType && lyricTrackFound &&
                                            event.track == lyricTrack;
            if (sung) visit(syllableOf(event));
        });
    };

    std::string decoded;
    const auto decode = [&](const Syllable &syllable) {
        decoded.clear();
        decoder.decode(syllable.data, syllable.length, decoded);
        dropC1(decoded);
    };
    // CR and LF are the same bytes in a set that keeps ASCII letters in
    // place (every set that `auto` picks): then the bytes tell, undecoded.
    LineEndCount count;
    forEachSyllable([&](const Syllable &syllable) {
        if (decoder.keepsAsciiLetters()) {
            count.add(syllable.data, syllable.length);
        } else {
            decode(syllable);
            count.add(reinterpret_cast<const unsigned char *>(decoded.data()), decoded.size());
        }
    });

    std::string title;
    if (style.times != LyricsStyle::Times::None) {
        if (karaoke && karaokeTitle) {
            title = titleOf(karaokeTitle->data + 2, karaokeTitle->length - 2, decoder);
        } else if (trackName) {
            title = titleOf(trackName->data, trackName->length, decoder);
        }
    }
    LineJoiner joiner(out, count.ends(), style, title);
    forEachSyllable([&](const Syllable &syllable) {
        joiner.startSyllable(syllable.event);
        if (syllable.mark == '/') joiner.lineBreak();
        if (syllable.mark == '\\') joiner.paragraphBreak();
        decode(syllable);
        joiner.append(decoded);
    });
    joiner.finish();
}

}  // namespace scan
