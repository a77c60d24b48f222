#include "records/record_format.h"
#include "field_escape.h"
#include "records/number_format.h"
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

// Inlined into both formats' fields, where a call costs about as much as
// the digits.
[[gnu::always_inline]] inline char *decimal(char *out, std::int64_t value, DigitGuess &guess) {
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

// The literal parts of a record.
constexpr std::string_view kJsonSeconds = ",\"seconds\":";
constexpr std::string_view kJsonType = ",\"type\":";
constexpr std::string_view kJsonKind = ",\"kind\":\"";
constexpr std::string_view kJsonText = "\",\"text\":\"";
constexpr std::string_view kJsonEncoding = "\",\"encoding\":\"";
constexpr std::string_view kJsonHex = ",\"hex\":\"";
constexpr std::string_view kNull = "null";

// The room for a number that formatDecimal() writes (it may store past the
// digits), with a sign before it.
constexpr std::size_t kDecimalRoom = 1 + 20;
constexpr std::size_t kFixed6Room = 330;      // formatFixed6()'s
constexpr std::size_t kShortestRoom = 32;     // formatShortest()'s
constexpr std::size_t kLongestTypeName = 12;  // "program_name"

// What the fields of a record take beyond its prefix, its text, its set's
// name and its hex digits, at most, in either format: the tick, the seconds
// and the type with the separators between them, and after the text the
// separators and closes of the set's name and the hex digits and the line
// end.
constexpr std::size_t kTsvFieldsMost =
    kDecimalRoom + 1 + kFixed6Room + sizeof TypeColumn::text + 1 + 1;
constexpr std::size_t kJsonFieldsMost =
    kDecimalRoom + kJsonSeconds.size() + std::max(kShortestRoom, kNull.size()) + kJsonType.size() +
    kDecimalRoom + kJsonKind.size() + kLongestTypeName + kJsonText.size() + kJsonEncoding.size() +
    1 + kJsonHex.size() + 1 + 1 + 1;
constexpr std::size_t kFieldsMost = std::max(kTsvFieldsMost, kJsonFieldsMost);

constexpr std::size_t kTextSlice = RecordWriter::kTextSlice;
constexpr std::size_t kByteEscapeRoom = 8;  // a row of RecordWriter::ByteEscapes
static_assert((kTextSlice + kPartOvershoot) * kJsonGrowth <= Output::kSize &&
                  kTextSlice * kByteEscapeRoom <= Output::kSize && kFieldsMost <= Output::kSize,
              "a slice fits in the output's buffer");

}  // namespace

const std::size_t kRecordFieldsMost = kFieldsMost;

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

// Inlined into the path of a whole record, where they are most of the work.
[[gnu::always_inline]] inline char *RecordWriter::jsonFields(char *at, const TextEvent &event,
                                                             const EventTime &time) {
    at = decimal(at, event.tick, tickDigits_);
    at = copy(at, kJsonSeconds);
    at = time.defined() ? formatShortest(at, time) : copy(at, kNull);
    at = copy(at, kJsonType);
    at = decimal(at, event.type);
    at = copy(at, kJsonKind);
    at = copy(at, typeName(event.type));
    return copy(at, kJsonText);
}

[[gnu::always_inline]] inline char *RecordWriter::tsvFields(char *at, const TextEvent &event,
                                                            const EventTime &time) {
    at = decimal(at, event.tick, tickDigits_);
    *at++ = '\t';
    if (time.defined()) at = formatFixed6(at, time, secondsDigits_);
    const TypeColumn &column = kTypeColumns[static_cast<std::size_t>(event.type & 0x0F)];
    std::memcpy(at, column.text, sizeof column.text);
    return at + column.length;
}

template <bool Tsv, typename WriteText>
bool RecordWriter::writeWhole(const TextEvent &event, const EventTime &time, std::size_t textMost,
                              std::string_view encoding, WriteText writeText) {
    static_assert(kFieldsMost >= sizeof prefixBlock_, "the prefix's fixed-size copy has room");
    const bool json = !Tsv && json_;
    const bool hex = !Tsv && hex_;
    // The label and track change seldom: they are written once as a prefix.
    if (event.track != prefixTrack_) startTrack(event.track);
    // The whole record is formatted straight into the output's buffer.
    const std::size_t most =
        prefix_.size() + kFieldsMost + textMost + encoding.size() + (hex ? 2 * event.length : 0);
    char *start = out_.reserve(most);
    if (start == nullptr) return false;
    char *at = start;
    if (prefix_.size() <= sizeof prefixBlock_) {
        // A fixed-size copy is a few moves, where a copy of any length is a call.
        std::memcpy(at, prefixBlock_, sizeof prefixBlock_);
        at += prefix_.size();
    } else {
        at = copy(at, prefix_);
    }
    // The text in each format's branch, so that each path runs straight.
    if (json) {
        at = writeText(jsonFields(at, event, time));
        if (at == nullptr) return true;
        at = copy(at, kJsonEncoding);
        at = copy(at, encoding);
        *at++ = '"';
    } else {
        at = writeText(tsvFields(at, event, time));
        if (at == nullptr) return true;
    }
    if (hex) {
        at = copy(at, json ? kJsonHex : "\t");
        for (std::size_t i = 0; i < event.length; ++i) at = hexByte(at, "", event.data[i]);
        if (json) *at++ = '"';
    }
    if (json) *at++ = '}';
    *at++ = '\n';
    out_.commit(static_cast<std::size_t>(at - start));
    return true;
}

void RecordWriter::startSliced(const TextEvent &event, const EventTime &time) {
    if (event.track != prefixTrack_) startTrack(event.track);
    out_.put(prefix_);
    char *start = out_.reserve(kFieldsMost);
    char *end = json_ ? jsonFields(start, event, time) : tsvFields(start, event, time);
    out_.advance(static_cast<std::size_t>(end - start));
}

void RecordWriter::endSliced(const TextEvent &event, std::string_view encoding) {
    if (json_) {
        out_.put(kJsonEncoding);
        out_.put(encoding);
        out_.put('"');
    }
    if (hex_) {
        out_.put(json_ ? kJsonHex : "\t");
        for (std::size_t from = 0; from < event.length; from += kTextSlice) {
            const std::size_t count = std::min(kTextSlice, event.length - from);
            char *at = out_.reserve(2 * count);
            for (std::size_t i = from; i < from + count; ++i) at = hexByte(at, "", event.data[i]);
            out_.advance(2 * count);
        }
        if (json_) out_.put('"');
    }
    if (json_) out_.put('}');
    out_.endRecord();
}

void RecordWriter::writeEscapedSlices(std::string_view text) {
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = std::min(text.size(), at + kTextSlice);
        char *start = out_.reserve((stop - at + kPartOvershoot) * growth);
        char *end = json_ ? escapeJsonPart(start, bytes, at, stop, text.size())
                          : escapeTsvPart(start, bytes, at, stop, text.size());
        out_.advance(static_cast<std::size_t>(end - start));
    }
}

// A long text's decoded pieces, each escaped as it comes: a piece ends on a
// character boundary, so that the pieces escaped one by one give what the
// whole decoded text does.
class RecordWriter::EscapingSink final : public Utf8Sink {
public:
    explicit EscapingSink(RecordWriter &writer) : writer_(writer) {}
    void take(const char *utf8, std::size_t length) override {
        writer_.writeEscapedSlices(std::string_view(utf8, length));
    }

private:
    RecordWriter &writer_;
};

void RecordWriter::write(const TextEvent &event, const EventTime &time, std::string_view text,
                         std::string_view encoding) {
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    if (!writeWhole(event, time, text.size() * growth, encoding, [&](char *at) {
            return json_ ? escapeJson(at, text) : escapeTsv(at, text);
        }))
        writeSliced(event, time, text, encoding);
}

// The paths of a record that the output's buffer cannot hold, out of line.
[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 std::string_view text, std::string_view encoding) {
    startSliced(event, time);
    writeEscapedSlices(text);
    endSliced(event, encoding);
}

[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 TextDecoder &decoder, std::string_view encoding) {
    startSliced(event, time);
    EscapingSink sink(*this);
    decoder.decodeInSlices(event.data, event.length, sink);
    endSliced(event, encoding);
}

[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 const ByteEscapes &escapes,
                                                 std::string_view encoding) {
    static_assert(sizeof escapes.text[0] == kByteEscapeRoom, "a byte's escape has its room");
    startSliced(event, time);
    for (std::size_t from = 0; from < event.length; from += kTextSlice) {
        const std::size_t to = std::min(event.length, from + kTextSlice);
        char *start = out_.reserve((to - from) * kByteEscapeRoom);
        out_.advance(static_cast<std::size_t>(escapes.write(start, event.data + from, event.data + to) - start));
    }
    endSliced(event, encoding);
}

const RecordWriter::ByteEscapes &RecordWriter::escapesOfAnother(const TextDecoder &decoder) {
    auto found = std::find_if(escapes_.begin(), escapes_.end(),
                              [&](const auto &entry) { return entry.first == &decoder; });
    if (found == escapes_.end()) {
        auto escapes = std::make_unique<ByteEscapes>();
        for (unsigned value = 0; value < 256; ++value) {
            const std::string_view text = decoder.byteText(static_cast<unsigned char>(value));
            char *start = escapes->text[value];
            char *end = json_ ? escapeJson(start, text) : escapeTsv(start, text);
            escapes->length[value] = static_cast<unsigned char>(end - start);
            escapes->text[value][ByteEscapes::kUnreadAt] = text == kReplacement ? 1 : 0;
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

std::string_view RecordWriter::encodingOf(const TextEvent &event, const TextDecoder &decoder) const {
    // Only JSON names the set; a text of ASCII alone reads the same in any.
    if (!json_) return {};
    return decoder.keepsAscii() && isAscii(event.data, event.length) ? std::string_view("ASCII")
                                                                    : std::string_view(decoder.name());
}

bool RecordWriter::writeIfRead(const TextEvent &event, const EventTime &time, TextDecoder &decoder) {
    const ByteEscapes &escapes = escapesFor(decoder);
    const unsigned char *const end = event.data + event.length;
    bool read = true;
    if (writeWhole(event, time, event.length * kByteEscapeRoom, encodingOf(event, decoder), [&](char *at) {
            at = escapes.writeRead(at, event.data, end);
            read = at != nullptr;
            return at;
        }))
        return read;
    if (!escapes.reads(event.data, end)) return false;
    writeSliced(event, time, escapes, encodingOf(event, decoder));
    return true;
}

void RecordWriter::write(const TextEvent &event, const EventTime &time, TextDecoder &decoder,
                         std::string &scratch) {
    const std::string_view encoding = encodingOf(event, decoder);
    if (!decoder.bytewise()) {
        // A long text is decoded a slice at a time, straight into the
        // output; a short one whole, into `scratch`.
        if (event.length > TextDecoder::kSliceBytes) {
            writeSliced(event, time, decoder, encoding);
            return;
        }
        write(event, time, decoder.view(event.data, event.length, scratch), encoding);
        return;
    }
    const ByteEscapes &escapes = escapesFor(decoder);
    if (!writeWhole(event, time, event.length * kByteEscapeRoom, encoding, [&](char *at) {
            return escapes.write(at, event.data, event.data + event.length);
        }))
        writeSliced(event, time, escapes, encoding);
}

}  // namespace scan
