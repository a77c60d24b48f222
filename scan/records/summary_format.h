// The --summary record of one input: a tab-separated line or a JSON Lines
// object.
#pragma once

#include "records/file_summary.h"
#include "records/output.h"

#include <string>
#include <string_view>

namespace scan {

class SummaryWriter {
public:
    SummaryWriter(Output &out, bool json) : out_(out), json_(json) {}

    // The TSV column names line.
    void writeHeader();
    // `label` as the user named the input (bytes as given).
    void write(std::string_view label, const FileSummary &summary);

private:
    Output &out_;
    bool json_;
    std::string line_;  // kept from one record to the next, for its room
};

// `ok`, `malformed`, `unreadable`.
std::string_view statusName(FileSummary::Status status);

}  // namespace scan
