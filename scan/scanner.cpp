#include "scanner.h"
#include "midi_reader.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace scan {

namespace {

// The way to recover from a malformed file with this reader: its error
// hook throws, which unwinds out of mf_readFile instead of ending the
// process. The reader holds nothing across a hook call, so the next
// mf_readFile reads its file correctly.
struct ReadFailure {
    std::string message;  // copied: the reader's text lives only during the call
};

// Standard output took no more bytes: the scan of the file stops at once.
struct OutputStopped {};

// The scanner whose input is being read: the hooks have no context argument.
Scanner *g_active = nullptr;

void hookError(const char *message) { throw ReadFailure{message}; }

std::size_t hookBlock(const unsigned char **block) { return g_active->nextBlock(block); }
void hookHeader(int format, int /*trackCount*/, int division) { g_active->onHeader(format, division); }
void hookTrackStart() { g_active->onTrackStart(); }
void hookTempo(int microsecondsPerQuarter) { g_active->onTempo(microsecondsPerQuarter); }
void hookText(int type, int length, const unsigned char *data) { g_active->onText(type, length, data); }

}  // namespace

Scanner::Scanner(const ScanSettings &settings, Output &out, Report report)
    : settings_(settings),
      out_(out),
      report_(std::move(report)),
      writer_(out, settings.format == ScanSettings::Format::Json, settings.hex),
      auto_(settings.preferred),
      holding_(settings.encoding == "auto" || writesLyrics()),
      autoEncoding_(settings.encoding == "auto") {
    if (settings.format == ScanSettings::Format::Lrc)
        lyricsStyle_.times = settings.lrcWords ? LyricsStyle::Times::Syllables : LyricsStyle::Times::Lines;
    lyricsStyle_.tempo = &tempo_;
    // A file's title goes out only once it has a line to show.
    lyricsStyle_.heading = [this] {
        if (title_.empty()) return;
        if (titledBefore_) out_.endRecord();
        titledBefore_ = true;
        out_.put(title_);
        out_.endRecord();
    };
    if (!autoEncoding_) decoder_.open(settings.encoding);
    // Installed once: every file of the run is read by the same hooks, and
    // by none that an earlier user of the reader in this process left.
#define MF_HOOK(name, type) name = nullptr;
#include "hook_list.h"
#undef MF_HOOK
    Mf_getBlock = hookBlock;
    Mf_onError = hookError;
    Mf_onHeader = hookHeader;
    Mf_onTrackStart = hookTrackStart;
    Mf_onTempo = hookTempo;
    Mf_onText = hookText;
    // Wrapped files (RIFF .rmi and the like) read as they stand.
    Mf_skipLeading = 1;
    Mf_joinSysex = 0;
    Mf_keepRunningStatus = settings.strict ? 0 : 1;
}

Scanner::~Scanner() {
    if (g_active == this) g_active = nullptr;
}

void Scanner::begin() {
    if (settings_.header && settings_.format == ScanSettings::Format::Tsv) writer_.writeHeader();
}

std::size_t Scanner::nextBlock(const unsigned char **block) {
    if (handed_) {
        // The reader has taken the whole of the block it was handed.
        window_.at = window_.end;
        if (headerSearch_.searching()) {
            switch (headerSearch_.atEnd(window_)) {
            case HeaderSearch::Next::More: return hand(block);
            case HeaderSearch::Next::Stop: return 0;
            case HeaderSearch::Next::Read: break;
            }
        }
    } else if (window_.at != window_.end) {
        return hand(block);
    }
    in_->unread() = window_;
    if (!in_->refill()) {
        if (in_->error() != 0 && readError_ == 0) readError_ = in_->error();
        return 0;
    }
    window_ = in_->unread();
    headerSearch_.cut(window_);
    return hand(block);
}

std::size_t Scanner::hand(const unsigned char **block) {
    // What the reader leaves of it comes back through Mf_blockUnread.
    handed_ = true;
    *block = window_.at;
    return static_cast<std::size_t>(window_.end - window_.at);
}

// The sum of every delta of the track so far, in 64 bits: no gap between
// the events looked at loses or gains ticks.
std::int64_t Scanner::now() { return Mf_currentTime64; }

void Scanner::onHeader(int format, int division) { tempo_.start(format, division); }

void Scanner::onTrackStart() {
    track_ = inTrack_ ? track_ + 1 : 0;
    inTrack_ = true;
}

void Scanner::onTempo(int microsecondsPerQuarter) {
    const std::int64_t tick = now();
    tempo_.addTempo(track_, tick, static_cast<std::uint32_t>(microsecondsPerQuarter));
}

void Scanner::onText(int type, int length, const unsigned char *data) {
    const TextEvent event{track_, now(), type, data, length > 0 ? static_cast<std::size_t>(length) : 0};
    if (holdingNow_) {
        hold(event);
        return;
    }
    if (!settings_.types[static_cast<std::size_t>(type & 0x0F)]) return;
    writer_.write(event, tempo_.at(event.track, event.tick), *chosen_, decoded_);
    if (out_.failed()) throw OutputStopped{};
}

// Out of line: the path of a text written at once then saves fewer registers.
[[gnu::noinline]] void Scanner::hold(const TextEvent &event) {
    if (!autoEncoding_ || auto_.settled() || auto_.admit(event)) {
        held_.add(event);
        return;
    }
    // The held texts would pass auto's sample: the set is settled on them
    // and this one, and the rest of the file is written as it is read
    // (--lyrics and --lrc hold on for their own sake).
    chosen_ = &auto_.settle(held_, &event);
    if (writesLyrics()) {
        held_.add(event);
        return;
    }
    writeHeld();
    held_.clear();
    holdingNow_ = false;
    write(event);
    if (out_.failed()) throw OutputStopped{};
}

void Scanner::write(const TextEvent &event) {
    if (!settings_.types[static_cast<std::size_t>(event.type & 0x0F)]) return;
    writer_.write(event, tempo_.at(event.track, event.tick), *chosen_, decoded_);
}

void Scanner::writeHeld() {
    if (autoEncoding_) chosen_ = &auto_.settle(held_);
    if (writesLyrics()) {
        writeLyrics(held_, *chosen_, lyricsStyle_, out_);
        return;
    }
    held_.forEach([&](const TextEvent &event) { write(event); });
}

Outcome Scanner::scan(InputFile &in, std::string_view label, bool titled) {
    g_active = this;
    in_ = &in;
    window_ = in.unread();
    handed_ = false;
    // The header tag is looked for only so far: see header_search.h.
    headerSearch_.start(window_);
    readError_ = 0;
    inTrack_ = false;
    track_ = 0;
    holdingNow_ = holding_;
    chosen_ = &decoder_;
    auto_.startFile();
    held_.clear();
    tempo_.start(0, 0);
    writer_.startFile(label);
    title_.clear();
    if (titled) {
        title_ = "==> ";
        appendTsvField(title_, label);
        title_ += " <==";
    }

    std::string failure;
    try {
        mf_readFile();
    } catch (const ReadFailure &read) {
        failure = read.message;
    } catch (const OutputStopped &) {
    }
    if (holdingNow_ && !out_.failed()) writeHeld();
    held_.clear();
    // What the reader left of the last block stays with the input (standard
    // input reads on from there), whether the read ended or was left.
    if (handed_) window_.at = window_.end - Mf_blockUnread;
    in.unread() = headerSearch_.uncut(window_);
    g_active = nullptr;
    // Standard error and output may be the same file: what comes before a
    // message goes out before it. Else the output waits until its buffer is
    // full, across files: a write per 64 KiB rather than one per file.
    const bool reporting = readError_ != 0 || !failure.empty();
    if (reporting ? !out_.flush() : out_.failed()) return Outcome::OutputFailed;
    if (readError_ != 0) {
        report_(label, std::strerror(readError_));
        return Outcome::Unreadable;
    }
    if (!failure.empty()) {
        report_(label, failure);
        return Outcome::Malformed;
    }
    return Outcome::Read;
}

}  // namespace scan
