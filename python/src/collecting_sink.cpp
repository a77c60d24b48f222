#include "collecting_sink.h"
#include "records/number_format.h"
#include "records/summary_format.h"
#include "utf8.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pyscan {

void Batch::clear() {
    texts.clear();
    bytes.clear();
    encodings.clear();
    summaries.clear();
    lyrics.clear();
    failure.clear();
    message.clear();
}

double secondsAsWritten(const scan::EventTime &time) {
    char digits[40];
    char *end = scan::formatShortest(digits, time);
    *end = '\0';
    return std::strtod(digits, nullptr);
}

CollectingSink::CollectingSink() : lyrics_(-1, &captured_) {}

void CollectingSink::startFile(std::string_view) {}

bool CollectingSink::kept(std::uint32_t track) const {
    return tracks_.empty() || std::find(tracks_.begin(), tracks_.end(), track) != tracks_.end();
}

std::size_t CollectingSink::encodingIndex(std::string_view name) {
    std::vector<std::string> &names = batch_->encodings;
    for (std::size_t i = names.size(); i-- > 0;)
        if (names[i] == name) return i;
    names.emplace_back(name);
    return names.size() - 1;
}

void CollectingSink::text(const scan::TextEvent &event, const scan::EventTime &time,
                          scan::TextDecoder &decoder) {
    if (batch_ == nullptr || !kept(event.track)) return;
    // The set named as the JSON record names it.
    const bool ascii = scan::isAscii(event.data, event.length);
    const std::string_view encoding =
        decoder.keepsAscii() && ascii ? std::string_view("ASCII") : std::string_view(decoder.name());
    // Valid UTF-8: the decoder makes U+FFFD of what its set does not read,
    // as the JSON escaping would.
    const std::string_view text = decoder.view(event.data, event.length, scratch_);
    std::string &bytes = batch_->bytes;
    TextRecord record{};
    record.track = event.track;
    record.tick = event.tick;
    record.timed = time.defined();
    record.seconds = record.timed ? secondsAsWritten(time) : 0.0;
    record.type = event.type;
    record.textAt = bytes.size();
    record.textLength = text.size();
    bytes.append(text);
    record.rawAt = bytes.size();
    record.rawLength = event.length;
    bytes.append(reinterpret_cast<const char *>(event.data), event.length);
    record.encoding = encodingIndex(encoding);
    batch_->texts.push_back(record);
}

void CollectingSink::summary(std::string_view, const scan::FileSummary &summary) {
    if (batch_ == nullptr) return;
    SummaryRecord record;
    record.status = std::string(scan::statusName(summary.status));
    record.headerKnown = summary.opened && summary.headerRead;
    record.format = summary.format;
    record.tracks = summary.tracks;
    record.division = summary.division;
    record.timed = summary.opened && summary.latest.defined();
    record.seconds = record.timed ? secondsAsWritten(summary.latest) : 0.0;
    record.opened = summary.opened;
    record.texts = summary.texts;
    record.encoding = summary.encoding;
    record.title = summary.title;
    record.lyricLines = summary.lyricLines;
    record.message = summary.message;
    batch_->summaries.push_back(std::move(record));
}

void CollectingSink::finishLyrics() {
    lyrics_.flush();
    if (batch_ != nullptr) batch_->lyrics = std::move(captured_);
    captured_.clear();
}

}  // namespace pyscan
