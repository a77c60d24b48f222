// Where a scan hands on what it finds: each text of a listed type, each
// input's summary, and the stream that lyrics and LRC are written to. The
// command's sink writes TSV or JSON Lines to standard output
// (records/formatted_sink.h); the Python module's keeps them as objects.
#pragma once

#include "decode/text_decoder.h"
#include "events/text_event.h"
#include "records/file_summary.h"
#include "records/output.h"
#include "time/event_time.h"

#include <string_view>

namespace scan {

class Sink {
public:
    virtual ~Sink() = default;

    // Before the first input: the column names, where the form has them.
    virtual void begin(bool summary) { (void)summary; }
    // A new input, named `label` (bytes as given).
    virtual void startFile(std::string_view label) = 0;
    // One text of a listed type at `time`; `decoder` is the set that the
    // input's texts are read in (ASCII is named so where it keeps ASCII).
    virtual void text(const TextEvent &event, const EventTime &time, TextDecoder &decoder) = 0;
    // As text(), where `decoder`, a set of one byte per character, reads
    // every byte of the text: false, with nothing written, where a byte of
    // it decodes to U+FFFD. A sink that does not test the bytes as it
    // decodes them leaves the test to its caller: false, always.
    virtual bool textIfRead(const TextEvent &event, const EventTime &time, TextDecoder &decoder) {
        (void)event;
        (void)time;
        (void)decoder;
        return false;
    }
    // With --summary, the one record of an input, instead of its texts.
    virtual void summary(std::string_view label, const FileSummary &summary) = 0;
    // Where --lyrics and --lrc write an input's lines as they are made.
    virtual Output &lyrics() = 0;
    // Writes out what waits; false once anything could not be written.
    virtual bool flush() = 0;
    // Something could not be written: the scan of the input stops.
    virtual bool failed() const = 0;
};

}  // namespace scan
