// A sink that writes what a scan finds as the command prints it: TSV or JSON
// Lines records, summary records, and the lyrics' lines, all to one output.
#pragma once

#include "decode/text_decoder.h"
#include "events/text_event.h"
#include "records/file_summary.h"
#include "records/output.h"
#include "records/record_format.h"
#include "records/sink.h"
#include "records/summary_format.h"
#include "time/event_time.h"

#include <string>
#include <string_view>

namespace scan {

class FormattedSink final : public Sink {
public:
    // `json`: JSON Lines, else TSV; `hex`: each text's bytes in hex too;
    // `header`: the TSV column names line first.
    FormattedSink(Output &out, bool json, bool hex, bool header)
        : out_(out), records_(out, json, hex), summaries_(out, json), header_(header && !json) {}

    void begin(bool summary) override {
        if (!header_) return;
        if (summary) {
            summaries_.writeHeader();
        } else {
            records_.writeHeader();
        }
    }
    void startFile(std::string_view label) override { records_.startFile(label); }
    void text(const TextEvent &event, const EventTime &time, TextDecoder &decoder) override {
        records_.write(event, time, decoder, scratch_);
    }
    bool textIfRead(const TextEvent &event, const EventTime &time, TextDecoder &decoder) override {
        return records_.writeIfRead(event, time, decoder);
    }
    void summary(std::string_view label, const FileSummary &summary) override { summaries_.write(label, summary); }
    Output &lyrics() override { return out_; }
    bool flush() override { return out_.flush(); }
    bool failed() const override { return out_.failed(); }

private:
    Output &out_;
    RecordWriter records_;
    SummaryWriter summaries_;
    bool header_;
    std::string scratch_;  // a text decoded where the decoder needs room
};

}  // namespace scan
