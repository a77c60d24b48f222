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

// Copies runs of plain bytes and whole valid UTF-8 sequences, and hands the
// rest on: control(code point) for C0, DEL and C1 characters, other(byte)
// for '\\' and '"', invalid(byte) for each byte of a malformed sequence.
template <typename Control, typename Other, typename Invalid>
char *walk(char *out, std::string_view bytes, Control control, Other other, Invalid invalid) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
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
    return out;
}

// The most bytes that escaping can make of one input byte.
constexpr std::size_t kTsvGrowth = 4;   // a byte as \xHH
constexpr std::size_t kJsonGrowth = 6;  // a control as \u00HH

char *escapeTsv(char *out, std::string_view bytes) {
    return walk(
        out, bytes,
        [](char *at, unsigned code) {
            switch (code) {
            case '\t': *at++ = '\\'; *at++ = 't'; return at;
            case '\n': *at++ = '\\'; *at++ = 'n'; return at;
            case '\r': *at++ = '\\'; *at++ = 'r'; return at;
            default: return hexByte(at, code >= 0x80 ? "\\u00" : "\\x", code);
            }
        },
        [](char *at, unsigned char c) {
            if (c == '\\') *at++ = '\\';
            *at++ = static_cast<char>(c);
            return at;
        },
        [](char *at, unsigned char c) { return hexByte(at, "\\x", c); });
}

char *escapeJson(char *out, std::string_view bytes) {
    return walk(
        out, bytes,
        [](char *at, unsigned code) {
            switch (code) {
            case '\t': *at++ = '\\'; *at++ = 't'; return at;
            case '\n': *at++ = '\\'; *at++ = 'n'; return at;
            case '\r': *at++ = '\\'; *at++ = 'r'; return at;
            case '\b': *at++ = '\\'; *at++ = 'b'; return at;
            case '\f': *at++ = '\\'; *at++ = 'f'; return at;
            default: return hexByte(at, "\\u00", code);
            }
        },
        [](char *at, unsigned char c) {
            *at++ = '\\';
            *at++ = static_cast<char>(c);
            return at;
        },
        [](char *at, unsigned char) {
            std::memcpy(at, kReplacement, 3);
            return at + 3;
        });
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

}  // namespace

std::string_view typeName(int type) {
    return type >= 1 && type <= 15 ? kTypeNames[static_cast<std::size_t>(type)] : "";
}

void appendTsvField(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kTsvGrowth, escapeTsv);
}

void appendJsonString(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kJsonGrowth, escapeJson);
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

template <typename WriteText>
void RecordWriter::writeRecord(const TextEvent &event, const EventTime &time, std::size_t textMost,
                               WriteText writeText) {
    // The label and track change seldom: they are written once as a prefix.
    if (event.track != prefixTrack_) startTrack(event.track);
    // The whole record is formatted straight into the output's buffer; a
    // record larger than the buffer goes through a block of its own.
    const std::size_t most = prefix_.size() + 400 + textMost + (hex_ ? 2 * event.length : 0);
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

void RecordWriter::write(const TextEvent &event, const EventTime &time, std::string_view text) {
    const std::size_t growth = json_ ? kJsonGrowth : kTsvGrowth;
    writeRecord(event, time, text.size() * growth, [&](char *at) {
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
    if (!decoder.bytewise()) {
        write(event, time, decoder.view(event.data, event.length, scratch));
        return;
    }
    const ByteEscapes &escapes = escapesFor(decoder);
    writeRecord(event, time, event.length * sizeof escapes.text[0], [&](char *at) {
        for (std::size_t i = 0; i < event.length; ++i) {
            const unsigned char c = event.data[i];
            std::memcpy(at, escapes.text[c], sizeof escapes.text[c]);
            at += escapes.length[c];
        }
        return at;
    });
}

}  // namespace scan
