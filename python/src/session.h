// One scan as the module runs it: its settings, its scanner and its sink,
// and the inputs read one at a time under the reader's lock. Nothing here
// touches the interpreter: the module calls it with the interpreter's lock
// released.
#pragma once

#include "collecting_sink.h"
#include "input/input_file.h"
#include "input/input_sequence.h"
#include "input/walk.h"
#include "scanner.h"
#include "settings.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pyscan {

enum class Mode { Records, Summary, Lyrics, Lrc };

struct SessionSettings {
    Mode mode = Mode::Records;
    std::vector<int> types;  // meta types 1-15; empty: all
    std::string encoding = "auto";
    std::vector<std::string> preferred;  // with "auto"
    bool strict = false;
    bool words = false;  // LRC with each syllable's time
    std::vector<std::uint32_t> tracks;  // empty: all
};

class Session {
public:
    // `settings.encoding` must be "auto" or a set the decoder opens.
    explicit Session(const SessionSettings &settings);

    // Reads `input`, as a walk gives it, into `batch`: a file, or a Failure
    // (a folder that could not be listed), which is its summary alone.
    void scanInput(const scan::Input &input, Batch &batch);
    // Reads `length` bytes at `data`, named `label`, into `batch`.
    void scanBytes(const std::string &label, const unsigned char *data, std::size_t length, Batch &batch);
    // An input that could not be listed: its summary, when summaries are asked for.
    void unopened(const std::string &label, const std::string &message, Batch &batch);

private:
    void read(scan::InputFile &in, const std::string &label, Batch &batch);

    scan::ScanSettings settings_;
    CollectingSink sink_;
    std::string message_;  // the last report's
    std::unique_ptr<scan::Scanner> scanner_;
    scan::InputFile file_;
};

// A set that the decoder opens (any spelling the system knows).
bool knownEncoding(const std::string &name);

// The inputs that one path names, met one at a time: a file as it is, a
// folder walked as the command walks it. "-" is the file of that name here:
// standard input is the caller's to read.
class PathInputs {
public:
    explicit PathInputs(const std::string &path);
    // The next input, valid until the next call; false at the end.
    bool next(scan::Input &input);

private:
    scan::InputSequence sequence_;
};

}  // namespace pyscan
