#include "scanner.h"
#include "field_escape.h"
#include "midi_reader.h"
#include "utf8.h"
#include "time/tempo_marks.h"

#include <algorithm>
#include <cstring>
#include <limits>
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

// The scanner whose input is being read: the hooks have no context argument.
Scanner *g_active = nullptr;

void hookError(const char *message) { throw ReadFailure{message}; }

// The reader's message for an input with no header tag where it was looked
// for (the first 64 KiB), put as what it tells a user: the input is no MIDI
// file. Every other message as the reader gives it.
std::string notMidiSaid(const std::string &message) {
    if (message == "EOF while expecting MThd") return "not a MIDI file (no MThd header in its first 64 KiB)";
    return message;
}

std::size_t hookBlock(const unsigned char **block) { return g_active->nextBlock(block); }
void hookHeader(int format, int trackCount, int division) { g_active->onHeader(format, trackCount, division); }
void hookTrackStart() { g_active->onTrackStart(); }
void hookTrackEnd() { g_active->onTrackEnd(); }
void hookTempo(int microsecondsPerQuarter) { g_active->onTempo(microsecondsPerQuarter); }
void hookNoteOn(int channel, int key, int velocity) { g_active->onNote(channel, key, velocity, true); }
void hookNoteOff(int channel, int key, int velocity) { g_active->onNote(channel, key, velocity, false); }
void hookText(int type, int length, const unsigned char *data) { g_active->onText(type, length, data); }
template <Scanner::Reading How>
void hookTextStreamed(int type, int length, const unsigned char *data) {
    g_active->writeStreamed<How>(type, length, data);
}
void hookCountText(int type, int length, const unsigned char *data) {
    g_active->countText(type, length, data);
}

}  // namespace

Scanner::Scanner(const ScanSettings &settings, Sink &sink, Report report)
    : settings_(settings),
      sink_(sink),
      formatted_(dynamic_cast<FormattedSink *>(&sink)),
      report_(std::move(report)),
      auto_(settings.preferred),
      // A summary writes no events: none are held for their records.
      holding_(!settings.summary),
      autoEncoding_(settings.encoding == "auto") {
    if (settings.format == ScanSettings::Format::Lrc) {
        lyricsStyle_.times = settings.lrcWords ? LyricsStyle::Times::Syllables : LyricsStyle::Times::Lines;
        lyricsStyle_.notes = &notes_;
    }
    lyricsStyle_.tempo = &tempo_;
    lyricsStyle_.tracks = &settings_.tracks;
    // A file's title goes out only once it has a line to show.
    lyricsStyle_.heading = [this] {
        if (file_.title.empty()) return;
        Output &out = sink_.lyrics();
        if (titledBefore_) out.endRecord();
        titledBefore_ = true;
        out.put(file_.title);
        out.endRecord();
    };
    if (!autoEncoding_) decoder_.open(settings.encoding);
}

Scanner::~Scanner() {
    if (g_active == this) g_active = nullptr;
}

// Installed for each input: every file is read by this scanner's hooks and
// settings, and by none that another scanner or an earlier user of the
// reader in this process left (the hooks are process-wide).
void Scanner::installHooks() const {
#define MF_HOOK(name, type) name = nullptr;
#include "hook_list.h"
#undef MF_HOOK
    Mf_getBlock = hookBlock;
    Mf_onError = hookError;
    Mf_onHeader = hookHeader;
    Mf_onTrackStart = hookTrackStart;
    Mf_onTempo = hookTempo;
    // A summary needs each track's end for the latest time; the records do
    // not, and their text hook stays free of the summary's work.
    Mf_onText = settings_.summary ? hookCountText : hookText;
    Mf_onTrackEnd = settings_.summary ? hookTrackEnd : nullptr;
    // Only LRC times its verse breaks by the notes' ends.
    if (lyricsStyle_.notes != nullptr) {
        Mf_onNoteOn = hookNoteOn;
        Mf_onNoteOff = hookNoteOff;
    }
    // Wrapped files (RIFF .rmi and the like) read as they stand.
    Mf_skipLeading = 1;
    Mf_joinSysex = 0;
    Mf_keepRunningStatus = settings_.strict ? 0 : 1;
}

void Scanner::begin() {
    if (settings_.format == ScanSettings::Format::Lyrics || settings_.format == ScanSettings::Format::Lrc) return;
    sink_.begin(settings_.summary);
}

void Scanner::unopened(std::string_view label, std::string_view reason, FileSummary::Status status) {
    if (!settings_.summary) return;
    FileSummary summary;
    summary.status = status;
    summary.message = reason;
    sink_.summary(label, summary);
}

std::size_t Scanner::nextBlock(const unsigned char **block) {
    if (file_.handed) {
        // The reader has taken the whole of the block it was handed.
        file_.window.at = file_.window.end;
        if (file_.headerSearch.searching()) {
            switch (file_.headerSearch.atEnd(file_.window)) {
            case HeaderSearch::Next::More: return hand(block);
            case HeaderSearch::Next::Stop: return 0;
            case HeaderSearch::Next::Read: break;
            }
        }
    } else if (file_.window.at != file_.window.end) {
        return hand(block);
    }
    file_.in->unread() = file_.window;
    if (!file_.in->refill()) {
        if (file_.in->error() != 0 && file_.readError == 0) file_.readError = file_.in->error();
        return 0;
    }
    file_.window = file_.in->unread();
    file_.headerSearch.cut(file_.window);
    return hand(block);
}

std::size_t Scanner::hand(const unsigned char **block) {
    // What the reader leaves of it comes back through Mf_blockUnread.
    file_.handed = true;
    *block = file_.window.at;
    return static_cast<std::size_t>(file_.window.end - file_.window.at);
}

// The sum of every delta of the track so far, in 64 bits: no gap between
// the events looked at loses or gains ticks.
std::int64_t Scanner::now() { return Mf_currentTime64; }

void Scanner::onHeader(int format, int trackCount, int division) {
    tempo_.start(format, division, settings_.strict);
    file_.summary.headerRead = true;
    file_.summary.format = format;
    file_.summary.tracks = trackCount;
    file_.summary.division = division;
}

void Scanner::onTrackStart() {
    file_.track = file_.inTrack ? file_.track + 1 : 0;
    file_.trackListed = settings_.trackChosen(file_.track);
    file_.inTrack = true;
    file_.trackLatest = std::numeric_limits<std::int64_t>::min();
    if (lyricsStyle_.notes != nullptr) notes_.startTrack(file_.track);
}

void Scanner::onTrackEnd() { noteLatest(now()); }

void Scanner::noteLatest(std::int64_t tick) {
    // Timed once the file's every tempo event is known.
    file_.trackEnds.emplace_back(file_.track, std::max(tick, file_.trackLatest));
}

void Scanner::timeLatest() {
    for (const auto &[track, tick] : file_.trackEnds) {
        const EventTime time = tempo_.at(track, tick);
        if (time.defined() && (!file_.summary.latest.defined() || isLater(time, file_.summary.latest)))
            file_.summary.latest = time;
    }
}

void Scanner::onTempo(int microsecondsPerQuarter) {
    ++file_.tempoEvents;
    if (file_.marksCounted && file_.tempoEvents == file_.tempoMarks && !file_.streaming) file_.streamCheck = 0;
    const std::int64_t tick = now();
    file_.trackLatest = std::max(file_.trackLatest, tick);
    tempo_.addTempo(file_.track, tick, static_cast<std::uint32_t>(microsecondsPerQuarter));
}

void Scanner::onNote(int channel, int key, int velocity, bool on) {
    if (on && velocity > 0) {
        notes_.noteOn(channel, key, now());
    } else {
        notes_.noteOff(channel, key, now());
    }
}

// Inlined into the text hook of records written as read, where its call
// cost as much as its work.
template <Scanner::Reading How>
[[gnu::always_inline]] inline void Scanner::writeRecord(const TextEvent &event) {
    const EventTime time = tempo_.at(event.track, event.tick);
    if (formatted_ != nullptr) {
        writeRecordTo<How>(*formatted_, event, time);
    } else {
        writeRecordTo<How>(sink_, event, time);
    }
}

// `AnySink` is FormattedSink (a final class: its calls are direct) or Sink;
// inlined as writeRecord is.
template <Scanner::Reading How, class AnySink>
[[gnu::always_inline]] inline void Scanner::writeRecordTo(AnySink &sink, const TextEvent &event, const EventTime &time) {
    if constexpr (How == Reading::Chosen) {
        sink.text(event, time, *file_.chosen);
    } else {
        // A text past auto's sample that the set chosen cannot read is read
        // in the set that reads it best, and its record names that set.
        if constexpr (How == Reading::Tested) {
            if (__builtin_expect(sink.textIfRead(event, time, *file_.chosen), 1)) return;
            writeInBest(sink, event, time);
        } else {
            sink.text(event, time, auto_.readerOf(event));
        }
    }
}

// Out of the line of records that the set chosen reads (nearly all).
template <class AnySink>
[[gnu::noinline, gnu::cold]] void Scanner::writeInBest(AnySink &sink, const TextEvent &event, const EventTime &time) {
    sink.text(event, time, auto_.readerOf(event));
}

template <Scanner::Reading How>
void Scanner::writeStreamed(int type, int length, const unsigned char *data) {
    if (!settings_.types[static_cast<std::size_t>(type & 0x0F)] || !file_.trackListed) return;
    const TextEvent event{file_.track, now(), type, data, length > 0 ? static_cast<std::size_t>(length) : 0};
    writeRecord<How>(event);
}

void Scanner::onText(int type, int length, const unsigned char *data) {
    const TextEvent event{file_.track, now(), type, data, length > 0 ? static_cast<std::size_t>(length) : 0};
    if (writesLyrics()) {
        if (sung_.lyricNeverSung(event)) {
            if (autoEncoding_ && !auto_.settled()) hold(event);
            return;
        }
        const bool lineEnd = holdsLineEnd(data, event.length);
        if (lyricsStyle_.notes != nullptr && (type == 0x01 || type == 0x05)) notes_.text(data, event.length, lineEnd);
        sung_.see(event, lineEnd);
    }
    hold(event);
}

void Scanner::countText(int type, int length, const unsigned char *data) {
    const std::int64_t tick = now();
    file_.trackLatest = std::max(file_.trackLatest, tick);
    // Held at tick 0: neither the count of lines nor auto's choice looks at
    // a time, and the store then spends a byte on each one's.
    const TextEvent event{file_.track, 0, type, data, length > 0 ? static_cast<std::size_t>(length) : 0};
    const bool listed = settings_.types[static_cast<std::size_t>(type & 0x0F)] && settings_.trackChosen(file_.track);
    file_.summary.texts += listed ? 1 : 0;
    const bool ascii = isAscii(event.data, event.length);
    if (listed && !ascii) file_.highBytes = true;
    title_.see(event);
    // The texts that lyrics are sung in are held for the count of lines,
    // but for the lyric events that no later text can make sung.
    const bool sung = type == 0x01 || (type == 0x05 && !sung_.lyricNeverSung(event));
    if (type == 0x05) sung_.seeLyric(event);
    // auto chooses from every text, listed or not, as for the records: each
    // is admitted to its sample, and the ones above ASCII, the only ones it
    // weighs, are held until it settles.
    if (!autoEncoding_ || auto_.settled()) {
        if (sung) held_.add(event);
        return;
    }
    if (auto_.admit(event)) {
        if (!ascii || sung) held_.add(event);
        return;
    }
    file_.chosen = &auto_.settle(held_, &event);
    if (sung) held_.add(event);
}

void Scanner::hold(const TextEvent &event) {
    // `auto` weighs its sample only: past it, the set is settled on the
    // texts so far and this one.
    if (autoEncoding_ && !auto_.settled() && !auto_.admit(event)) {
        file_.chosen = &auto_.settle(held_, &event);
        file_.sampleEnd = file_.heldCount;
    }
    held_.add(event);
    ++file_.heldCount;
    if (held_.size() >= file_.streamCheck) tryStreaming();
}

void Scanner::tryStreaming() {
    // No record is written before auto settles: it looks again every so
    // often until then (the sample is bounded).
    constexpr std::size_t kSettleRecheck = 4096;
    if (autoEncoding_ && !auto_.settled()) {
        file_.streamCheck = held_.size() + kSettleRecheck;
        return;
    }
    if (!file_.marksCounted) {
        file_.marksCounted = true;
        TempoMarkCount marks;
        const bool whole =
            file_.in->rereadWhole([&](const unsigned char *data, std::size_t length) { marks.add(data, length); });
        file_.tempoMarks = whole ? marks.count() : UINT64_MAX;
    }
    // Else onTempo looks again when the last tempo event counted comes.
    file_.streamCheck = SIZE_MAX;
    if (file_.tempoEvents != file_.tempoMarks) return;
    std::size_t index = 0;
    held_.forEach([&](const TextEvent &held) { write(held, autoEncoding_ && index++ >= file_.sampleEnd); });
    held_.clear();
    file_.streaming = true;
    file_.trackListed = settings_.trackChosen(file_.track);
    // The texts from here on go straight to the sink, each past auto's
    // sample (it has settled), and the set they are read in is known.
    switch (readingOf(autoEncoding_)) {
    case Reading::Chosen: Mf_onText = hookTextStreamed<Reading::Chosen>; break;
    case Reading::Tested: Mf_onText = hookTextStreamed<Reading::Tested>; break;
    case Reading::Best: Mf_onText = hookTextStreamed<Reading::Best>; break;
    }
}

void Scanner::write(const TextEvent &event, bool pastSample) {
    if (!settings_.types[static_cast<std::size_t>(event.type & 0x0F)] || !settings_.trackChosen(event.track)) return;
    switch (readingOf(pastSample)) {
    case Reading::Chosen: writeRecord<Reading::Chosen>(event); break;
    case Reading::Tested: writeRecord<Reading::Tested>(event); break;
    case Reading::Best: writeRecord<Reading::Best>(event); break;
    }
}

void Scanner::writeHeld() {
    if (autoEncoding_) file_.chosen = &auto_.settle(held_);
    if (writesLyrics()) {
        writeLyrics(held_, sung_, *file_.chosen, lyricsStyle_, sink_.lyrics());
        return;
    }
    std::size_t index = 0;
    held_.forEach([&](const TextEvent &event) { write(event, autoEncoding_ && index++ >= file_.sampleEnd); });
}

Outcome Scanner::scan(InputFile &in, std::string_view label, bool titled) {
    g_active = this;
    installHooks();
    file_ = FileState{};
    file_.in = &in;
    file_.window = in.unread();
    // The header tag is looked for only so far: see header_search.h.
    file_.headerSearch.start(file_.window);
    file_.chosen = &decoder_;
    if (holding_ && !writesLyrics()) file_.streamCheck = settings_.streamAfter;
    file_.summary.opened = true;
    if (titled) {
        file_.title = "==> ";
        appendTsvField(file_.title, label);
        file_.title += " <==";
    }
    auto_.startFile();
    held_.clear();
    notes_.clear();
    title_.clear();
    sung_.start(&settings_.tracks);
    tempo_.start(0, 0);
    sink_.startFile(label);

    std::string failure;
    try {
        mf_readFile();
    } catch (const ReadFailure &read) {
        failure = notMidiSaid(read.message);
        // As far as it was read: the time at the fault.
        if (settings_.summary && file_.inTrack) noteLatest(now());
    }
    if (holding_) writeHeld();
    // The set of the listed texts, named as their records name it: seven-bit
    // texts are ASCII in any set that reads them as themselves; no texts,
    // no set.
    if (settings_.summary) {
        timeLatest();
        if (autoEncoding_) file_.chosen = &auto_.settle(held_);
        file_.summary.title = title_.title(*file_.chosen);
        file_.summary.lyricLines = countLyricLines(held_, *file_.chosen, settings_.tracks);
        file_.summary.encoding = file_.summary.texts == 0                             ? std::string()
                                 : file_.highBytes || !file_.chosen->keepsAscii() ? file_.chosen->name()
                                                                                  : std::string("ASCII");
    }
    held_.clear();
    // What the reader left of the last block stays with the input (standard
    // input reads on from there), whether the read ended or was left.
    if (file_.handed) file_.window.at = file_.window.end - Mf_blockUnread;
    in.unread() = file_.headerSearch.uncut(file_.window);
    g_active = nullptr;
    if (settings_.summary) {
        if (file_.readError != 0) {
            writeSummary(label, FileSummary::Status::Unreadable, file_.in->errorText());
        } else if (!failure.empty()) {
            writeSummary(label, FileSummary::Status::Malformed, failure);
        } else {
            writeSummary(label, FileSummary::Status::Ok, {});
        }
    }
    // Standard error and output may be the same file: what comes before a
    // message goes out before it. Else the output waits until its buffer is
    // full, across files: a write per 64 KiB rather than one per file.
    const bool reporting = file_.readError != 0 || !failure.empty();
    if (reporting ? !sink_.flush() : sink_.failed()) return Outcome::OutputFailed;
    if (file_.readError != 0) {
        report_(label, file_.in->errorText());
        return Outcome::Unreadable;
    }
    if (!failure.empty()) {
        report_(label, failure);
        return Outcome::Malformed;
    }
    return Outcome::Read;
}

void Scanner::writeSummary(std::string_view label, FileSummary::Status status,
                           std::string_view message) {
    file_.summary.status = status;
    file_.summary.message = message;
    sink_.summary(label, file_.summary);
}

}  // namespace scan
