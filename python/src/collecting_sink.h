// A sink that keeps what the scan of one input hands on, in plain C++
// storage, while the interpreter runs other threads: the records' fields and
// bytes, the summary, the lyrics' text. The module turns them into Python
// objects afterwards, with the interpreter's lock held.
#pragma once

#include "records/output.h"
#include "records/sink.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pyscan {

// One text record: its strings are spans of Batch::bytes.
struct TextRecord {
    std::uint32_t track;
    std::int64_t tick;
    bool timed;      // false: seconds is null (the file defines no time)
    double seconds;  // as the JSON record writes it, read back
    int type;
    std::size_t textAt, textLength;  // UTF-8, as the JSON record's text reads back
    std::size_t rawAt, rawLength;    // the event's bytes
    std::size_t encoding;            // index into Batch::encodings
};

// One --summary record; null fields are the false `known` flags.
struct SummaryRecord {
    std::string status;
    bool headerKnown = false;
    int format = 0, tracks = 0, division = 0;
    bool timed = false;
    double seconds = 0;
    bool opened = false;  // texts and encoding are known
    std::uint64_t texts = 0;
    std::string encoding;
    std::string title;  // as LRC's [ti:] gives it; empty for none
    std::uint64_t lyricLines = 0;
    std::string message;
};

// What one input gave.
struct Batch {
    std::vector<TextRecord> texts;
    std::string bytes;
    std::vector<std::string> encodings;  // the few names its records use
    std::vector<SummaryRecord> summaries;
    std::string lyrics;  // the lines as the command writes them for this input alone
    // A failed input: "malformed" or "unreadable", and the reason.
    std::string failure;
    std::string message;

    void clear();
};

class CollectingSink final : public scan::Sink {
public:
    CollectingSink();

    // Where the records of the next input go; null between inputs.
    void collectInto(Batch *batch) { batch_ = batch; }
    // Only these tracks' records are kept: empty keeps all.
    void keepTracks(std::vector<std::uint32_t> tracks) { tracks_ = std::move(tracks); }
    // The lyrics written so far go into the batch.
    void finishLyrics();

    void startFile(std::string_view label) override;
    void text(const scan::TextEvent &event, const scan::EventTime &time, scan::TextDecoder &decoder) override;
    void summary(std::string_view label, const scan::FileSummary &summary) override;
    scan::Output &lyrics() override { return lyrics_; }
    bool flush() override { return true; }
    bool failed() const override { return false; }

private:
    bool kept(std::uint32_t track) const;
    std::size_t encodingIndex(std::string_view name);

    Batch *batch_ = nullptr;
    std::vector<std::uint32_t> tracks_;
    std::string scratch_;  // a text decoded where the decoder needs room
    std::string captured_;
    scan::Output lyrics_;
};

// The seconds as the JSON records write them (the engine's shortest form),
// read back as a double: what json.loads makes of the record.
double secondsAsWritten(const scan::EventTime &time);

}  // namespace pyscan
