// The scan of one input after another through the reader, with the hooks
// installed once for the whole run.
#pragma once

#include "decode/auto_encoding.h"
#include "records/file_summary.h"
#include "input/header_search.h"
#include "events/held_events.h"
#include "input/input_file.h"
#include "records/lyrics.h"
#include "records/output.h"
#include "records/record_format.h"
#include "records/summary_format.h"
#include "settings.h"
#include "time/tempo_map.h"
#include "decode/text_decoder.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scan {

enum class Outcome {
    Read,          // the header and every announced track were read
    Malformed,     // the reader failed; the events before the fault are out
    Unreadable,    // the input could not be read to its end
    OutputFailed,  // standard output took no more: stop
};

// A report for standard error: the input's label and the reason.
using Report = std::function<void(std::string_view label, std::string_view message)>;

class Scanner {
public:
    // `settings.encoding` must be "auto" or a set the decoder opens.
    Scanner(const ScanSettings &settings, Output &out, Report report);
    ~Scanner();
    Scanner(const Scanner &) = delete;
    Scanner &operator=(const Scanner &) = delete;

    // Writes the TSV header line, when asked for.
    void begin();
    // With --summary, the record of an input that could not be opened or
    // listed; nothing otherwise. The report is the caller's.
    void unopened(std::string_view label, std::string_view reason);
    // Reads one input, from `in` as opened, named `label` in the output.
    // `titled`: --lyrics and --lrc write the ==> label <== line before the
    // file's first line, when it has any. The records may wait in `out`
    // until it is flushed.
    Outcome scan(InputFile &in, std::string_view label, bool titled);

    // Hook bodies (the reader's hooks are plain functions).
    void onHeader(int format, int trackCount, int division);
    void onTrackStart();
    void onTrackEnd();
    void onTempo(int microsecondsPerQuarter);
    void onText(int type, int length, const unsigned char *data);
    // --summary's text hook: counts the text and learns its set.
    void countText(int type, int length, const unsigned char *data);
    // The block source: hands the reader the input's unread bytes, reading
    // on once it has taken them all; 0 at the end of the input or on a read
    // error.
    std::size_t nextBlock(const unsigned char **block);

private:
    static std::int64_t now();
    bool writesLyrics() const {
        return settings_.format == ScanSettings::Format::Lyrics || settings_.format == ScanSettings::Format::Lrc;
    }
    void writeHeld();
    // A text of a file whose events are held still.
    void hold(const TextEvent &event);
    void write(const TextEvent &event);
    // Hands the reader the window as the next block.
    std::size_t hand(const unsigned char **block);
    // The time of the current track at `tick`, kept when it is the latest.
    void noteLatest(std::int64_t tick);
    void writeSummary(std::string_view label, FileSummary::Status status, std::string_view message);

    ScanSettings settings_;
    Output &out_;
    Report report_;
    RecordWriter writer_;
    SummaryWriter summaryWriter_;
    TextDecoder decoder_;  // an explicit set's
    AutoEncoding auto_;
    TextDecoder *chosen_ = nullptr;  // the current file's set, once it is known
    TempoMap tempo_;
    HeldEvents held_;
    bool holding_;  // the run holds each file's events (auto, --lyrics, --lrc)
    bool holdingNow_ = false;  // the current file's events are held still
    bool autoEncoding_;
    bool titledBefore_ = false;
    std::string title_;  // the current file's ==> label <== line, when titled
    LyricsStyle lyricsStyle_;  // its heading writes title_
    std::string decoded_;

    // The current input, and its bytes that the reader holds as its block
    // (cut where the header search bounds them), or will be handed next.
    InputFile *in_ = nullptr;
    ByteWindow window_;
    bool handed_ = false;  // the window is the reader's block
    HeaderSearch headerSearch_;
    int readError_ = 0;
    bool inTrack_ = false;
    std::uint32_t track_ = 0;
    // --summary: the facts of the current input so far.
    FileSummary summary_;
    bool highBytes_ = false;  // a listed text has a byte above 0x7F
    // The current track's latest tick of a text or tempo event: a delta time
    // that reads as negative can put it after the track's end.
    std::int64_t trackLatest_ = 0;
};

}  // namespace scan
