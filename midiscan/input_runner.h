// One input of the run, read: opened, scanned (an archive member by member),
// its failures reported in order, its share of the exit status kept. Both
// the single process and each worker of -j read their inputs through it.
#pragma once

#include "input/input_file.h"
#include "input/walk.h"
#include "records/output.h"
#include "scanner.h"
#include "song_files.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace scan {

constexpr int kMalformed = 1;
constexpr int kTrouble = 2;  // unreadable input, bad option or failed output

// True when `key` falls in share `index` of `count` (count 0: always).
bool inShare(std::string_view key, unsigned index, unsigned count);

class InputRunner {
public:
    InputRunner(Scanner &scanner, Output &out, Report report, unsigned shardIndex, unsigned shardCount);

    // Reads `input`; with `opened` >= 0, from that descriptor, already
    // opened for it (a worker's). `recorded`: a failure gets a --summary
    // record. False once the output has failed: the run stops.
    bool run(const Input &input, bool recorded, bool titled, int opened = -1);
    // The run's exit status so far.
    int status() const { return status_; }
    // Files read so far, the bytes the reader was given, and the bytes of
    // the named files done (an archive's as packed), for the progress line.
    std::uint64_t files() const { return files_; }
    std::uint64_t bytes() const { return bytes_; }
    std::uint64_t done() const { return done_; }
    // Called after each file or member is read (a worker of -j sends on
    // what an archive's members have given so far).
    std::function<void()> afterFile;
    // --output-dir: each file's or member's lyrics written by `songs`, to
    // its name with `suffix`; the scanner writes into `songs`.
    void writeSongs(SongFileSink &songs, const char *suffix) {
        songs_ = &songs;
        suffix_ = suffix;
    }

private:
    // Names the song file of `input` (its `member`); false, reported, for a
    // name that is refused.
    bool nameSong(const Input &input, const std::string &member, const std::string &label);
    // Writes the song file just read, reporting a failure.
    void writeSong();
    bool fail(const std::string &label, const std::string &reason, bool recorded, int status,
              FileSummary::Status summary = FileSummary::Status::Unreadable);
    bool scanArchive(const Input &input, int fd, bool titled);
    bool outcome(Outcome outcome, bool member);

    Scanner &scanner_;
    Output &out_;
    Report report_;
    unsigned shardIndex_;
    unsigned shardCount_;
    int status_ = 0;
    std::uint64_t files_ = 0;
    std::uint64_t bytes_ = 0;
    std::uint64_t done_ = 0;
    InputFile file_;
    SongFileSink *songs_ = nullptr;
    const char *suffix_ = "";
    // Standard input has an input of its own, so that what one use of it
    // leaves is there for the next.
    InputFile standardInput_;
};

}  // namespace scan
