#include "lyrics.h"

#include <cstring>
#include <set>
#include <string>

namespace scan {

namespace {

constexpr int kTextType = 0x01;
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
    LineJoiner(Output &out, LineEnds ends, const std::function<void()> &heading)
        : out_(out), ends_(ends), heading_(heading) {}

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
                line_ += c;
            }
        }
    }

    void finish() { emit(); }

private:
    enum class Break { None, Line, Paragraph };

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

    void emit() {
        const std::size_t end = line_.find_last_not_of(' ');
        if (end == std::string::npos) {
            line_.clear();
            emptyLine();
            return;
        }
        line_.erase(end + 1);
        if (!written_ && heading_) heading_();
        if (emptyPending_) out_.endRecord();
        emptyPending_ = false;
        out_.put(line_);
        out_.endRecord();
        written_ = true;
        line_.clear();
    }
    void emptyLine() { emptyPending_ = written_; }

    Output &out_;
    const LineEnds ends_;
    const std::function<void()> &heading_;
    std::string line_;
    Break pending_ = Break::None;
    bool written_ = false;
    bool emptyPending_ = false;
    bool afterCr_ = false;     // the last character was a CR, maybe in the syllable before
    unsigned endsInARow_ = 0;  // line ends since the last character kept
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
    char mark;  // '/', '\\' or 0
    const unsigned char *data;
    std::size_t length;
};

Syllable syllableOf(const TextEvent &event) {
    // The marks are ASCII, tested on the bytes before decoding: in
    // Shift-JIS, for one, 0x5C may decode to a yen sign.
    if (event.length > 0 && (event.data[0] == '/' || event.data[0] == '\\'))
        return {static_cast<char>(event.data[0]), event.data + 1, event.length - 1};
    return {0, event.data, event.length};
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

void writeLyrics(const HeldEvents &events, TextDecoder &decoder, Output &out,
                 const std::function<void()> &heading) {
    bool karaoke = false;
    std::set<std::uint32_t> singing;  // karaoke tracks with an @L or @T text
    bool lyricTrackFound = false;
    std::uint32_t lyricTrack = 0;
    events.forEach([&](const TextEvent &event) {
        if (event.type == kTextType) {
            karaoke = karaoke || startsWith(event, "@K");
            if (startsWith(event, "@L") || startsWith(event, "@T")) singing.insert(event.track);
        } else if (event.type == kLyricType && !lyricTrackFound) {
            lyricTrackFound = true;
            lyricTrack = event.track;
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

    LineJoiner joiner(out, count.ends(), heading);
    forEachSyllable([&](const Syllable &syllable) {
        if (syllable.mark == '/') joiner.lineBreak();
        if (syllable.mark == '\\') joiner.paragraphBreak();
        decode(syllable);
        joiner.append(decoded);
    });
    joiner.finish();
}

}  // namespace scan
