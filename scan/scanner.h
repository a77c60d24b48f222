// The scan engine: one input after another through the reader, with the
// hooks installed once for the whole run, and what each input holds handed
// to a sink. A failure of one input is its outcome, never an exit.
#pragma once

#include "decode/auto_encoding.h"
#include "decode/text_decoder.h"
#include "events/held_events.h"
#include "events/note_spans.h"
#include "input/header_search.h"
#include "input/input_file.h"
#include "records/file_summary.h"
#include "records/formatted_sink.h"
#include "records/lyrics.h"
#include "records/sink.h"
#include "settings.h"
#include "time/tempo_map.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

enum class Outcome {
    Read,          // the header and every announced track were read
    Malformed,     // the reader failed; the events before the fault are out
    Unreadable,    // the input could not be read to its end
    OutputFailed,  // the sink took no more: stop
};

// A report of a failed input: its label and the reason.
using Report = std::function<void(std::string_view label, std::string_view message)>;

class Scanner {
public:
    // `settings.encoding` must be "auto" or a set the decoder opens. The
    // reader is process-wide: one Scanner reads at a time.
    Scanner(const ScanSettings &settings, Sink &sink, Report report);
    ~Scanner();
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // Before the first input: the sink's column names, when asked for.
    void begin();
    // With --summary, the record of an input that could not be opened or
    // listed (or, `status` Malformed, a damaged archive's fault); nothing
    // otherwise. The report is the caller's.
    void unopened(std::string_view label, std::string_view reason,
                  FileSummary::Status status = FileSummary::Status::Unreadable);
    // Reads one input, from `in` as opened, named `label`. `titled`:
    // --lyrics and --lrc write the ==> label <== line before the file's
    // first line, when it has any. What the sink is handed may wait in it
    // until it is flushed.
    Outcome scan(InputFile &in, std::string_view label, bool titled);

    // Whether a ==> label <== line has been written: the next one is set
    // apart by an empty line. A worker of -j starts each input afresh and
    // says whether it wrote one, for the parent to set it apart.
    bool titledBefore() const { return titledBefore_; }
    void setTitledBefore(bool before) { titledBefore_ = before; }

    // Hook bodies (the reader's hooks are plain functions).
    void onHeader(int format, int trackCount, int division);
    void onTrackStart();
    void onTrackEnd();
    void onTempo(int microsecondsPerQuarter);
    // --lrc: the notes, for the times of verse breaks.
    void onNote(int channel, int key, int velocity, bool on);
    void onText(int type, int length, const unsigned char *data);
    // How a record's text is read: in the set chosen, or past auto's sample
    // in the set that reads it best, which the sink tests the set chosen
    // for as it writes where that set has one byte per character.
    enum class Reading { Chosen, Tested, Best };
    // The text hook once records are written as read (tryStreaming), each
    // read alike.
    template <Reading How>
    void writeStreamed(int type, int length, const unsigned char *data);
    // --summary's text hook: counts the text and learns its set.
    void countText(int type, int length, const unsigned char *data);
    // The block source: hands the reader the input's unread bytes, reading
    // on once it has taken them all; 0 at the end of the input or on a read
    // error.
    std::size_t nextBlock(const unsigned char **block);

private:
    // What is known of the input being read: made afresh for each.
    struct FileState {
        InputFile *in = nullptr;
        // Its bytes that the reader holds as its block (cut where the header
        // search bounds them), or will be handed next.
        ByteWindow window;
        bool handed = false;  // the window is the reader's block
        HeaderSearch headerSearch;
        int readError = 0;
        bool inTrack = false;
        std::uint32_t track = 0;
        TextDecoder *chosen = nullptr;  // its set, once it is known
        std::string title;  // its ==> label <== line, when titled
        // --summary: the facts so far.
        FileSummary summary;
        bool highBytes = false;  // a listed text has a byte above 0x7F
        // The current track's latest tick of a text or tempo event: a delta
        // time that reads as negative can put it after the track's end.
        std::int64_t trackLatest = 0;
        // The texts held, and how many of them auto settled on (all: none
        // past the sample).
        std::size_t heldCount = 0;
        std::size_t sampleEnd = SIZE_MAX;
        // Records are written as read once no tempo event is left to read
        // (time/tempo_marks.h). It is looked at when the held texts pass
        // `streamCheck` bytes, and again when the last tempo event counted
        // comes.
        std::size_t streamCheck = SIZE_MAX;
        bool streaming = false;
        bool trackListed = true;  // --track chooses the current track
        bool marksCounted = false;
        std::uint64_t tempoMarks = 0;   // FF 51 pairs in the input
        std::uint64_t tempoEvents = 0;  // tempo events read
        // --summary: each track's latest tick, timed at the file's end.
        std::vector<std::pair<std::uint32_t, std::int64_t>> trackEnds;
    };

    void installHooks() const;
    static std::int64_t now();
    bool writesLyrics() const {
        return settings_.format == ScanSettings::Format::Lyrics || settings_.format == ScanSettings::Format::Lrc;
    }
    void writeHeld();
    // Writes the records held and every later one as it is read, where no
    // tempo event is left to read and the set is known.
    void tryStreaming();
    // A text of a file whose events are held still.
    void hold(const TextEvent &event);
    // `pastSample`: the text came after the texts that auto settled on.
    void write(const TextEvent &event, bool pastSample);
    Reading readingOf(bool pastSample) const {
        if (!pastSample) return Reading::Chosen;
        return file_.chosen->bytewise() ? Reading::Tested : Reading::Best;
    }
    // The same, of a text listed.
    template <Reading How>
    void writeRecord(const TextEvent &event);
    template <Reading How, class AnySink>
    void writeRecordTo(AnySink &sink, const TextEvent &event, const EventTime &time);
    template <class AnySink>
    void writeInBest(AnySink &sink, const TextEvent &event, const EventTime &time);
    // Hands the reader the window as the next block.
    std::size_t hand(const unsigned char **block);
    // The time of the current track at `tick`, kept when it is the latest.
    void noteLatest(std::int64_t tick);
    // --summary's seconds: the latest of the tracks' latest times.
    void timeLatest();
    void writeSummary(std::string_view label, FileSummary::Status status, std::string_view message);

    ScanSettings settings_;
    Sink &sink_;
    // The sink when it is the command's (else null): its records are then
    // written by direct calls, where a virtual call each measured 2% of the
    // time on a file of short lyrics.
    FormattedSink *formatted_;
    Report report_;
    TextDecoder decoder_;  // an explicit set's
    AutoEncoding auto_;
    // The run holds each file's texts to its end (all but --summary): a
    // text's time depends on tempo events of every track, read after it.
    bool holding_;
    bool autoEncoding_;
    bool titledBefore_ = false;
    LyricsStyle lyricsStyle_;  // its heading writes the file's title
    // Kept from one input to the next for their room; cleared for each.
    TempoMap tempo_;
    HeldEvents held_;
    NoteSpans notes_;
    SongTitle title_;  // --summary's
    SungTexts sung_;   // --lyrics' and --lrc's
    FileState file_;
};

}  // namespace scan
