#include "records/summary_format.h"
#include "records/number_format.h"
#include "records/record_format.h"

namespace scan {

namespace {

void appendNumber(std::string &out, std::uint64_t value) {
    char digits[24];
    out.append(digits, formatDecimal(digits, value));
}

}  // namespace

std::string_view statusName(FileSummary::Status status) {
    switch (status) {
    case FileSummary::Status::Ok: return "ok";
    case FileSummary::Status::Malformed: return "malformed";
    case FileSummary::Status::Unreadable: return "unreadable";
    }
    return "";
}

void SummaryWriter::writeHeader() {
    out_.put("file\tstatus\tformat\ttracks\tdivision\tseconds\ttexts\tencoding\ttitle\tlyrics\tmessage");
    out_.endRecord();
}

void SummaryWriter::write(std::string_view label, const FileSummary &summary) {
    std::string &out = line_;
    out.clear();
    // A field in either format: its JSON key before it, or the tab; `null`
    // in JSON where TSV leaves the field empty.
    const auto field = [&](const char *key) {
        if (json_) {
            out += ",\"";
            out += key;
            out += "\":";
        } else {
            out += '\t';
        }
    };
    const auto none = [&] {
        if (json_) out += "null";
    };
    const auto text = [&](std::string_view bytes) {
        if (json_) {
            out += '"';
            appendJsonString(out, bytes);
            out += '"';
        } else {
            appendTsvField(out, bytes);
        }
    };
    const auto number = [&](bool known, std::uint64_t value) {
        if (known) {
            appendNumber(out, value);
        } else {
            none();
        }
    };

    if (json_) out += "{\"file\":";
    text(label);
    field("status");
    text(statusName(summary.status));
    const bool header = summary.opened && summary.headerRead;
    field("format");
    number(header, static_cast<std::uint64_t>(summary.format));
    field("tracks");
    number(header, static_cast<std::uint64_t>(summary.tracks));
    field("division");
    number(header, static_cast<std::uint64_t>(summary.division));
    field("seconds");
    if (summary.opened && summary.latest.defined()) {
        char digits[340];  // the longest %.6f of a double, and more
        out.append(digits, json_ ? formatShortest(digits, summary.latest)
                                 : formatFixed6(digits, summary.latest));
    } else {
        none();
    }
    field("texts");
    number(summary.opened, summary.texts);
    field("encoding");
    if (summary.opened) {
        text(summary.encoding);
    } else {
        none();
    }
    field("title");
    if (summary.opened && (!json_ || !summary.title.empty())) {
        text(summary.title);
    } else {
        none();
    }
    field("lyrics");
    number(summary.opened, summary.lyricLines);
    field("message");
    text(summary.message);
    if (json_) out += '}';
    out += '\n';
    out_.put(out);
    out_.recordDone();
}

}  // namespace scan
