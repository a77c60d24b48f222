#include "record_format.h"
#include "utf8.h"

#include <array>

namespace scan {

namespace {

constexpr std::array<std::string_view, 16> kTypeNames = {
    "",        "text",    "copyright", "track_name", "instrument", "lyric",
    "marker",  "cue_point", "program_name", "device_name", "meta_0a", "meta_0b",
    "meta_0c", "meta_0d", "meta_0e",   "meta_0f",
};

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHexByte(std::string &out, const char *prefix, unsigned value) {
    out += prefix;
    out += kHexDigits[(value >> 4) & 0xF];
    out += kHexDigits[value & 0xF];
}

// Bytes that every format passes through unchanged.
constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '"'; }

// Calls plain(begin, end) for runs to copy, control(code point) for C0, DEL
// and C1 characters, other(byte) for '\\' and '"', invalid(byte) for each
// byte of a malformed sequence.
template <typename Plain, typename Control, typename Other, typename Invalid>
void walk(std::string_view bytes, Plain plain, Control control, Other other, Invalid invalid) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && isPlain(p[run])) ++run;
        if (run > i) plain(bytes.data() + i, run - i);
        i = run;
        if (i == n) break;
        const unsigned char c = p[i];
        if (c < 0x20 || c == 0x7F) {
            control(c);
            ++i;
        } else if (c < 0x80) {
            other(c);
            ++i;
        } else if (const std::size_t step = utf8SequenceLength(p + i, n - i); step == 0) {
            invalid(c);
            ++i;
        } else if (step == 2 && c == 0xC2 && p[i + 1] < 0xA0) {
            control(p[i + 1]);
            i += 2;
        } else {
            plain(bytes.data() + i, step);
            i += step;
        }
    }
}

}  // namespace

std::string_view typeName(int type) {
    return type >= 1 && type <= 15 ? kTypeNames[static_cast<std::size_t>(type)] : "";
}

void appendTsvField(std::string &out, std::string_view bytes) {
    walk(
        bytes, [&](const char *at, std::size_t count) { out.append(at, count); },
        [&](unsigned code) {
            switch (code) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: appendHexByte(out, code >= 0x80 ? "\\u00" : "\\x", code);
            }
        },
        [&](unsigned char c) {
            if (c == '\\') out += '\\';
            out += static_cast<char>(c);
        },
        [&](unsigned char c) { appendHexByte(out, "\\x", c); });
}

void appendJsonString(std::string &out, std::string_view bytes) {
    walk(
        bytes, [&](const char *at, std::size_t count) { out.append(at, count); },
        [&](unsigned code) {
            switch (code) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default: appendHexByte(out, "\\u00", code);
            }
        },
        [&](unsigned char c) {
            out += '\\';
            out += static_cast<char>(c);
        },
        [&](unsigned char) { out += kReplacement; });
}

void RecordWriter::writeHeader() {
    out_.put(hex_ ? "file\ttrack\ttick\tseconds\ttype\ttext\thex" : "file\ttrack\ttick\tseconds\ttype\ttext");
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
}

void RecordWriter::write(const TextEvent &event, std::optional<double> seconds,
                         std::string_view text) {
    Output &out = out_;
    out.put(label_);
    out.putDecimal(event.track);
    if (json_) {
        out.put(",\"tick\":");
        out.putDecimal(event.readerTick());
        out.put(",\"seconds\":");
        if (seconds) {
            out.putShortest(*seconds);
        } else {
            out.put("null");
        }
        out.put(",\"type\":");
        out.putDecimal(event.type);
        out.put(",\"kind\":\"");
        out.put(typeName(event.type));
        out.put("\",\"text\":\"");
        scratch_.clear();
        appendJsonString(scratch_, text);
        out.put(scratch_);
        out.put('"');
    } else {
        out.put('\t');
        out.putDecimal(event.readerTick());
        out.put('\t');
        if (seconds) out.putFixed6(*seconds);
        out.put('\t');
        out.put(typeName(event.type));
        out.put('\t');
        scratch_.clear();
        appendTsvField(scratch_, text);
        out.put(scratch_);
    }
    if (hex_) {
        out.put(json_ ? ",\"hex\":\"" : "\t");
        scratch_.clear();
        for (std::size_t i = 0; i < event.length; ++i) appendHexByte(scratch_, "", event.data[i]);
        out.put(scratch_);
        if (json_) out.put('"');
    }
    if (json_) out.put('}');
    out.endRecord();
}

}  // namespace scan
