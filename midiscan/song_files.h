// --output-dir: each input's lyrics or LRC in a file of its own below a
// folder, named as the input is below its operand, as media players look for
// a song's .lrc beside it.
#pragma once

#include "decode/text_decoder.h"
#include "events/text_event.h"
#include "input/walk.h"
#include "records/file_summary.h"
#include "records/output.h"
#include "records/sink.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace scan {

// The name of an input's file below the folder: its path below its folder
// operand when it was walked, else its name as given (an operand's, or a
// list's line), then an archive's `member` name below that, "." parts left
// out and its suffix replaced by `suffix`. Empty, with `why` set, for a name
// that would leave the folder (an absolute name, or one with a ".." part,
// the member's included) or for standard input.
std::filesystem::path songFileName(const Input &input, const std::string &member, const char *suffix,
                                   std::string &why);

// A sink that keeps one input's lyrics and writes them, when there are any,
// to their file once the input is read.
class SongFileSink final : public Sink {
public:
    SongFileSink(std::filesystem::path folder, bool force);

    // The next input's file below the folder (see songFileName).
    void next(std::filesystem::path name) { name_ = std::move(name); }
    // Writes the input's lyrics, if it has any, to its file, making folders
    // as needed and replacing an existing file only when forced. Returns
    // the reason it could not, or "".
    std::string finish();

    void startFile(std::string_view) override { captured_.clear(); }
    void text(const TextEvent &, const EventTime &, TextDecoder &) override {}
    void summary(std::string_view, const FileSummary &) override {}
    Output &lyrics() override { return out_; }
    bool flush() override { return true; }
    bool failed() const override { return false; }

    // Where the last finish() wrote, for its report.
    const std::filesystem::path &written() const { return written_; }

private:
    std::filesystem::path folder_;
    bool force_;
    std::filesystem::path name_;
    std::filesystem::path written_;
    std::string captured_;
    Output out_;
};

}  // namespace scan
