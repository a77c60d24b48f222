#include "record_format.h"
#include "field_escape.h"
#include "number_format.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace scan {

namespace {

char *copy(char *out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char *decimal(char *out, std::int64_t value, DigitGuess &guess) {
    if (value < 0) {
        *out++ = '-';
        return formatDecimal(out, 0 - static_cast<std::uint64_t>(value), guess);
    }
    return formatDecimal(out, static_cast<std::uint64_t>(value), guess);
}

char *decimal(char *out, std::int64_t value) {
    DigitGuess guess;
    return decimal(out, value, guess);
}

// The TSV type column with the tabs around it, padded for a fixed-size copy.
struct TypeColumn {
    char text[16];
    std::size_t length;
};

constexpr auto kTypeColumns = [] {
    std::array<TypeColumn, 16> columns{};
    for (std::size_t type = 0; type < 16; ++type) {
        TypeColumn &column = columns[type];
        column.text[column.length++] = '\t';
        for (char c : kTypeNames[type]) column.text[column.length++] = c;
        column.text[column.length++] = '\t';
    }
    return columns;
}();

}  // namespace

void RecordWriter::writeHeader() {
    out_.put(hex_ ? "file\ttrack\ttick\tseconds\ttype\ttext\thex"
                  : "file\ttrack\ttick\tseconds\ttype\ttext");
    out_.endRecord();
}

void RecordWriter::startFile(std::string_view label) {
    label_.clear();
    if (json_) {
        label_ = "{\"file\":\"";
        appendJsonString(label_, label);
        label_ += "\",\"track\":";
    } else {
        appendTsvField(label_, label);
        label_ += '\t';
    }
    prefixTrack_ = kNoTrack;
}

void RecordWriter::startTrack(std::uint32_t track) {
    prefix_ = label_;
    char digits[20];
    prefix_.append(digits, decimal(digits, track));
    prefix_ += json_ ? ",\"tick\":" : "\t";
    std::memcpy(prefixBlock_, prefix_.data(), std::min(prefix_.size(), sizeof prefixBlock_));
    prefixTrack_ = track;
}

template <typename WriteText>
void RecordWriter::writeRecord(const TextEvent &event, const EventTime &time, std::size_t textMost,
                               std::string_view encoding, WriteText writeText) {
    // The label and track change seldom: they are written once as a prefix.
    if (event.track != prefixTrack_) startTrack(event.track);
    // The whole record is formatted straight into the output's buffer; a
    // record larger than the buffer goes through a block of its own.
    const std::size_t most =
        prefix_.size() + 400 + textMost + encoding.size() + (hex_ ? 2 * event.length : 0);
    char *start = out_.reserve(most);
    if (start == nullptr) {
        big_.resize(most);
        start = big_.data();
    }
    char *at = start;
    if (prefix_.size() <= sizeof prefixBlock_) {
        // A fixed-size copy is a few moves, where a copy of any length is a call.
        std::memcpy(at, prefixBlock_, sizeof prefixBlock_);
        at += prefix_.size();
    } else {
        at = copy(at, prefix_);
    }
    if (json_) {
        at = decimal(at, event.tick, tickDigits_);
        at = copy(at, ",\"seconds\":");
        at = time.defined() ? formatShortest(at, time) : copy(at, "null");
        at = copy(at, ",\"type\":");
        at = decimal(at, event.type);
        at = copy(at, ",\"kind\":\"");
        at = copy(at, typeName(event.type));
        at = copy(at, "\",\"text\":\"");
        at = writeText(at);
        at = copy(at, "\",\"encoding\":\"");
        at = copy(at, encoding);
        *at++ = '"';
    } else {
        at = decimal(at, event.tick, tickDigits_);
        *at++ = '\t';
        if (time.defined()) at = formatFixed6(at, time, secondsDigits_);
        const TypeColumn &column = kTypeColumns[static_cast<std::size_t>(event.type & 0x0F)];
        std::memcpy(at, column.text, sizeof column.text);
        at += column.length;
        at = writeText(at);
    }
    if (hex_) {
        at = copy(at, json_ ? ",\"hex\":\"" : "\t");
        for (std::size_t i = 0; i < event.length; ++i) at = hexByte(at, "", event.data[i]);
        if (json_) *at++ = '"';
    }
    if (json_) *at++ = '}';
    *at++ = '\n';
    const auto count = static_cast<std::size_t>(at - start);
    if (start == big_.data()) {
        out_.put(std::string_view(start, count));
        out_.recordDone();
    } else {
        out_.commit(count);
    }
}

void RecordWriter::write(const TextEvent &event, const EventTime &time, std::string_view text,
                         std::string_view encoding) {
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    writeRecord(event, time, text.size() * growth, encoding, [&](char *at) {
        return json_ ? escapeJson(at, text) : escapeTsv(at, text);
    });
}

const RecordWriter::ByteEscapes &RecordWriter::escapesFor(const TextDecoder &decoder) {
    if (&decoder == lastDecoder_) return *lastEscapes_;
    auto found = std::find_if(escapes_.begin(), escapes_.end(),
                              [&](const auto &entry) { return entry.first == &decoder; });
    if (found == escapes_.end()) {
        auto escapes = std::make_unique<ByteEscapes>();
        for (unsigned value = 0; value < 256; ++value) {
            const std::string_view text = decoder.byteText(static_cast<unsigned char>(value));
            char *start = escapes->text[value];
            char *end = json_ ? escapeJson(start, text) : escapeTsv(start, text);
            escapes->length[value] = static_cast<unsigned char>(end - start);
        }
        escapes_.emplace_back(&decoder, std::move(escapes));
        found = escapes_.end() - 1;
    }
    // The last one used is looked at first.
    std::iter_swap(found, escapes_.end() - 1);
    lastDecoder_ = &decoder;
    lastEscapes_ = escapes_.back().second.get();
    return *lastEscapes_;
}

void RecordWriter::write(const TextEvent &event, const EventTime &time, TextDecoder &decoder,
                         std::string &scratch) {
    // Only JSON names the set; a text of ASCII alone reads the same in any.
    std::string_view encoding;
    if (json_) encoding = isAscii(event.data, event.length) ? std::string_view("ASCII") : decoder.name();
    if (!decoder.bytewise()) {
        write(event, time, decoder.view(event.data, event.length, scratch), encoding);
        return;
    }
    const ByteEscapes &escapes = escapesFor(decoder);
    writeRecord(event, time, event.length * sizeof escapes.text[0], encoding, [&](char *at) {
        for (std::size_t i = 0; i < event.length; ++i) {
            const unsigned char c = event.data[i];
            std::memcpy(at, escapes.text[c], sizeof escapes.text[c]);
            at += escapes.length[c];
        }
        return at;
    });
}

}  // namespace scan
