// The escaped fields appended to a std::string, apart from the escaping in
// field_escape.cpp: miditext, which escapes a file name there, needs the C
// library alone.
#include "field_escape.h"

namespace scan {

namespace {

template <typename Escape>
void appendEscaped(std::string &out, std::string_view bytes, std::size_t growth, Escape escape) {
    const std::size_t start = out.size();
    out.resize(start + bytes.size() * growth);
    char *end = escape(&out[start], bytes);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void appendTsvField(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kTsvGrowth, escapeTsv);
}

void appendJsonString(std::string &out, std::string_view bytes) {
    appendEscaped(out, bytes, kJsonGrowth, escapeJson);
}

std::string tsvField(std::string_view bytes) {
    std::string out;
    appendTsvField(out, bytes);
    return out;
}

}  // namespace scan
