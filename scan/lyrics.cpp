#include "lyrics.h"

#include <set>
#include <string>
#include <string_view>

namespace scan {

namespace {

constexpr int kTextType = 0x01;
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
class LineJoiner {
public:
    explicit LineJoiner(Output &out) : out_(out) {}

    void lineBreak() {
        if (pending_ == Break::None) pending_ = Break::Line;
    }
    void paragraphBreak() { pending_ = Break::Paragraph; }

    void append(std::string_view text) {
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\r') {
                lineBreak();
            } else if (c == '\n') {
                paragraphBreak();
            } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                // Other control characters are dropped: plain text only.
            } else {
                if (pending_ != Break::None) {
                    emit();
                    if (pending_ == Break::Paragraph) emptyLine();
                    pending_ = Break::None;
                }
                put(c);
            }
        }
    }

    void finish() { emit(); }

private:
    enum class Break { None, Line, Paragraph };

    // A line is written out as it grows, so that a huge syllable needs no
    // more room than a short one; the spaces after its last other character
    // are only counted until another character comes, since the line's end
    // drops them.
    void put(char c) {
        if (c == ' ') {
            ++spaces_;
            return;
        }
        if (spaces_ > 0) {
            if (line_.size() + spaces_ > kLineHeld) {
                writeHeld();
                for (; spaces_ > 0; --spaces_) out_.put(' ');
            } else {
                line_.append(spaces_, ' ');
                spaces_ = 0;
            }
        }
        line_ += c;
        if (line_.size() >= kLineHeld) writeHeld();
    }
    void writeHeld() {
        if (!started_) {
            if (emptyPending_) out_.endRecord();
            emptyPending_ = false;
            started_ = true;
        }
        out_.put(line_);
        line_.clear();
    }
    void emit() {
        spaces_ = 0;
        if (!started_ && line_.empty()) {
            emptyLine();
            return;
        }
        writeHeld();
        out_.endRecord();
        written_ = true;
        started_ = false;
    }
    void emptyLine() { emptyPending_ = written_; }

    static constexpr std::size_t kLineHeld = 1 << 12;

    Output &out_;
    std::string line_;       // the line's bytes not yet written
    std::size_t spaces_ = 0;  // spaces after them
    bool started_ = false;   // part of the line is written
    Break pending_ = Break::None;
    bool written_ = false;
    bool emptyPending_ = false;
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

// A syllable's decoded pieces, joined into lines as they come: a piece ends
// on a character boundary, so that no C1 control is cut in two.
class LyricSink final : public Utf8Sink {
public:
    explicit LyricSink(LineJoiner &joiner) : joiner_(joiner) {}
    void take(const char *utf8, std::size_t length) override {
        piece_.assign(utf8, length);
        dropC1(piece_);
        joiner_.append(piece_);
    }

private:
    LineJoiner &joiner_;
    std::string piece_;
};

}  // namespace

void writeLyrics(const HeldEvents &events, TextDecoder &decoder, Output &out) {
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

    LineJoiner joiner(out);
    LyricSink sink(joiner);
    events.forEach([&](const TextEvent &event) {
        const bool sung = karaoke ? event.type == kTextType && !startsWith(event, "@") &&
                                        (singing.empty() || singing.count(event.track) != 0)
                                  : event.type == kLyricType && lyricTrackFound &&
                                        event.track == lyricTrack;
        if (!sung) return;
        // The marks are ASCII, tested on the bytes before decoding: in
        // Shift-JIS, for one, 0x5C may decode to a yen sign.
        const unsigned char *data = event.data;
        std::size_t length = event.length;
        if (length > 0 && (data[0] == '/' || data[0] == '\\')) {
            if (data[0] == '/') {
                joiner.lineBreak();
            } else {
                joiner.paragraphBreak();
            }
            ++data;
            --length;
        }
        decoder.decodeInSlices(data, length, sink);
    });
    joiner.finish();
}

}  // namespace scan
