// The facts of one input that --summary writes instead of its records.
#pragma once

#include "time/tempo_map.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace scan {

struct FileSummary {
    enum class Status { Ok, Malformed, Unreadable };
    Status status = Status::Ok;
    // False for an input that could not be opened: then only the status and
    // the message are known.
    bool opened = false;
    bool headerRead = false;
    int format = 0;      // the header's fields, 0 to 65535 each
    int tracks = 0;
    int division = 0;
    EventTime latest;    // of the latest event read; undefined where no time is
    std::uint64_t texts = 0;  // text events read, of the listed types
    std::string encoding;     // "ASCII", "UTF-8" or the set's name
    std::string title;        // as LRC's [ti:] gives it; empty for none
    std::uint64_t lyricLines = 0;  // the lines of text that --lyrics writes
    std::string message;      // the reader's or the system's; empty when ok
};

}  // namespace scan
