#include "record_format.h"
#include "number_format.h"
#include "utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

namespace scan {

namespace {

constexpr std::array<std::string_view, 16> kTypeNames = {
    "",        "text",    "copyright", "track_name", "instrument", "lyric",
    "marker",  "cue_point", "program_name", "device_name", "meta_0a", "meta_0b",
    "meta_0c", "meta_0d", "meta_0e",   "meta_0f",
};

constexpr char kHexDigits[] = "0123456789abcdef";

char *hexByte(char *out, const char *prefix, unsigned value) {
    while (*prefix != '\0') *out++ = *prefix++;
    *out++ = kHexDigits[(value >> 4) & 0xF];
    *out++ = kHexDigits[value & 0xF];
    return out;
}

// Bytes that both formats pass through unchanged.
constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

// Copies runs of plain bytes and whole valid UTF-8 sequences of p[at, stop),
// and hands the rest on: control(code point) for C0, DEL and C1 characters,
// other(byte) for '\\' and '"', invalid(byte) for each byte of a malformed
// sequence. A sequence that starts before `stop` is taken whole, up to three
// bytes past it, and judged against the text's end `n`: a text escaped a
// slice at a time, each slice from where the last one left `at`, gives what
// the whole text does.
template <typename Control, typename Other, typename Invalid>
char *walk(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n,
           Control control, Other other, Invalid invalid) {
    std::size_t i = at;
    while (i < stop) {
        const unsigned char c = p[i];
        if (isPlain(c)) {
            *out++ = static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            out = control(out, c);
            ++i;
        } else if (c < 0x80) {
            out = other(out, c);
            ++i;
        } else if (const std::size_t step = utf8SequenceLength(p + i, n - i); step == 0) {
            out = invalid(out, c);
            ++i;
        } else if (step == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            out = control(out, p[i + 1]);
            i += 2;
        } else {
            std::memcpy(out, p + i, step);
            out += step;
            i += step;
        }
    }
    at = i;
    return out;
}

// The most bytes that escaping can make of one input byte.
constexpr std::size_t kTsvGrowth = 4;   // a byte as \xHH
constexpr std::size_t kJsonGrowth = 6;  // a control as \u00HH
// The most bytes that walk() takes past its stop.
constexpr std::size_t kWalkOvershoot = 3;

char *escapeTsv(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n) {
    return walk(
        out, p, at, stop, n,
        [](char *to, unsigned code) {
            switch (code) {
            case '\t': *to++ = '\\'; *to++ = 't'; return to;
            case '\n': *to++ = '\\'; *to++ = 'n'; return to;
            case '\r': *to++ = '\\'; *to++ = 'r'; return to;
            default: return hexByte(to, code >= 0x80 ? "\\u00" : "\\x", code);
            }
        },
        [](char *to, unsigned char c) {
            if (c == '\\') *to++ = '\\';
            *to++ = static_cast<char>(c);
            return to;
        },
        [](char *to, unsigned char c) { return hexByte(to, "\\x", c); });
}

char *escapeJson(char *out, const unsigned char *p, std::size_t &at, std::size_t stop, std::size_t n) {
    return walk(
        out, p, at, stop, n,
        [](char *to, unsigned code) {
            switch (code) {
            case '\t': *to++ = '\\'; *to++ = 't'; return to;
            case '\n': *to++ = '\\'; *to++ = 'n'; return to;
            case '\r': *to++ = '\\'; *to++ = 'r'; return to;
            case '\b': *to++ = '\\'; *to++ = 'b'; return to;
            case '\f': *to++ = '\\'; *to++ = 'f'; return to;
            default: return hexByte(to, "\\u00", code);
            }
        },
        [](char *to, unsigned char c) {
            *to++ = '\\';
            *to++ = static_cast<char>(c);
            return to;
        },
        [](char *to, unsigned char) {
            std::memcpy(to, kReplacement, 3);
            return to + 3;
        });
}

const unsigned char *bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char *>(text.data());
}

char *escapeTsv(char *out, std::string_view bytes) {
    std::size_t at = 0;
    return escapeTsv(out, bytesOf(bytes), at, bytes.size(), bytes.size());
}

char *escapeJson(char *out, std::string_view bytes) {
    std::size_t at = 0;
    return escapeJson(out, bytesOf(bytes), at, bytes.size(), bytes.size());
}

template <typename Escape>
void appendEscaped(std::string &out, std::string_view bytes, std::size_t growth, Escape escape) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * growth);
    char *end = escape(&out[start], bytes);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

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

// The literal parts of a record.
constexpr std::string_view kJsonSeconds = ",\"seconds\":";
constexpr std::string_view kJsonType = ",\"type\":";
constexpr std::string_view kJsonKind = ",\"kind\":\"";
constexpr std::string_view kJsonText = "\",\"text\":\"";
constexpr std::string_view kJsonHex = ",\"hex\":\"";
constexpr std::string_view kNull = "null";

// The room for a number that formatDecimal() writes (it may store past the
// digits), with a sign before it.
constexpr std::size_t kDecimalRoom = 1 + 20;
constexpr std::size_t kFixed6Room = 330;    // formatFixed6()'s
constexpr std::size_t kShortestRoom = 32;  // formatShortest()'s
constexpr std::size_t kLongestTypeName = 12;  // "program_name"

// What the fields of a record take beyond its prefix, its text and its hex
// digits, at most, in either format: the tick, the seconds and the type with
// the separators between them, and the text's close, the hex's opening and
// close and the line end after them.
constexpr std::size_t kTsvFieldsMost =
    kDecimalRoom + 1 + kFixed6Room + sizeof TypeColumn::text + 1 + 1;
constexpr std::size_t kJsonFieldsMost = kDecimalRoom + kJsonSeconds.size() +
                                        std::max(kShortestRoom, kNull.size()) + kJsonType.size() +
                                        kDecimalRoom + kJsonKind.size() + kLongestTypeName +
                                        kJsonText.size() + 1 + kJsonHex.size() + 1 + 1 + 1;
constexpr std::size_t kFieldsMost = std::max(kTsvFieldsMost, kJsonFieldsMost);

constexpr std::size_t kTextSlice = RecordWriter::kTextSlice;
constexpr std::size_t kByteEscapeRoom = 8;  // a row of RecordWriter::ByteEscapes
static_assert((kTextSlice + kWalkOvershoot) * kJsonGrowth <= Output::kSize &&
                  kTextSlice * kByteEscapeRoom <= Output::kSize && kFieldsMost <= Output::kSize,
              "a slice fits in the output's buffer");

}  // namespace

const std::size_t kRecordFieldsMost = kFieldsMost;

std::string_view typeName(int type) {
    return type >= 1 && type <= 15 ? kTypeNames[static_cast<std::size_t>(type)] : "";
}

void appendTsvField(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kTsvGrowth,
                  [](char *at, std::string_view text) { return escapeTsv(at, text); });
}

void appendJsonString(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kJsonGrowth,
                  [](char *at, std::string_view text) { return escapeJson(at, text); });
}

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
    at = decimal(at, event.readerTick(), tickDigits_);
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
    at = decimal(at, event.readerTick(), tickDigits_);
    *at++ = '\t';
    if (time.defined()) at = formatFixed6(at, time, secondsDigits_);
    const TypeColumn &column = kTypeColumns[static_cast<std::size_t>(event.type & 0x0F)];
    std::memcpy(at, column.text, sizeof column.text);
    return at + column.length;
}

template <typename WriteText>
bool RecordWriter::writeWhole(const TextEvent &event, const EventTime &time, std::size_t textMost,
                              WriteText writeText) {
    static_assert(kFieldsMost >= sizeof prefixBlock_, "the prefix's fixed-size copy has room");
    // The label and track change seldom: they are written once as a prefix.
    if (event.track != prefixTrack_) startTrack(event.track);
    // The whole record is formatted straight into the output's buffer.
    const std::size_t most = prefix_.size() + kFieldsMost + textMost + (hex_ ? 2 * event.length : 0);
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
    if (json_) {
        at = writeText(jsonFields(at, event, time));
        *at++ = '"';
    } else {
        at = writeText(tsvFields(at, event, time));
    }
    if (hex_) {
        at = copy(at, json_ ? kJsonHex : "\t");
        for (std::size_t i = 0; i < event.length; ++i) at = hexByte(at, "", event.data[i]);
        if (json_) *at++ = '"';
    }
    if (json_) *at++ = '}';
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

void RecordWriter::endSliced(const TextEvent &event) {
    if (json_) out_.put('"');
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
    const unsigned char *bytes = bytesOf(text);
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = std::min(text.size(), at + kTextSlice);
        char *start = out_.reserve((stop - at + kWalkOvershoot) * growth);
        char *end = json_ ? escapeJson(start, bytes, at, stop, text.size())
                          : escapeTsv(start, bytes, at, stop, text.size());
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

void RecordWriter::write(const TextEvent &event, const EventTime &time, std::string_view text) {
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    if (!writeWhole(event, time, text.size() * growth, [&](char *at) {
            return json_ ? escapeJson(at, text) : escapeTsv(at, text);
        }))
        writeSliced(event, time, text);
}

// The paths of a record that the output's buffer cannot hold, out of line.
[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 std::string_view text) {
    startSliced(event, time);
    writeEscapedSlices(text);
    endSliced(event);
}

[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 TextDecoder &decoder) {
    startSliced(event, time);
    EscapingSink sink(*this);
    decoder.decodeInSlices(event.data, event.length, sink);
    endSliced(event);
}

[[gnu::noinline]] void RecordWriter::writeSliced(const TextEvent &event, const EventTime &time,
                                                 const ByteEscapes &escapes) {
    static_assert(sizeof escapes.text[0] == kByteEscapeRoom, "a byte's escape has its room");
    startSliced(event, time);
    for (std::size_t from = 0; from < event.length; from += kTextSlice) {
        const std::size_t to = std::min(event.length, from + kTextSlice);
        char *start = out_.reserve((to - from) * kByteEscapeRoom);
        out_.advance(static_cast<std::size_t>(escapes.write(start, event.data + from, event.data + to) - start));
    }
    endSliced(event);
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
    if (!decoder.bytewise()) {
        // A long text is decoded a slice at a time, straight into the
        // output; a short one whole, into `scratch`.
        if (event.length > TextDecoder::kSliceBytes) {
            writeSliced(event, time, decoder);
            return;
        }
        write(event, time, decoder.view(event.data, event.length, scratch));
        return;
    }
    const ByteEscapes &escapes = escapesFor(decoder);
    if (!writeWhole(event, time, event.length * kByteEscapeRoom, [&](char *at) {
            return escapes.write(at, event.data, event.data + event.length);
        }))
        writeSliced(event, time, escapes);
}

}  // namespace scan
