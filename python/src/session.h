// One scan as the module runs it: its settings, its scanner and its sink,
// and the inputs read one at a time under the reader's lock. Nothing here
// touches the interpreter: the module calls it with the interpreter's lock
// released.
#pragma once

#include "collecting_sink.h"
#include "input/input_file.h"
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

    // The inputs that a path names: a file as it is, a folder walked as the
    // command walks it. What cannot be listed goes to `failed` as (name,
    // reason).
    static void expand(const std::string &path, std::vector<scan::Input> &inputs,
                       std::vector<std::pair<std::string, std::string>> &failed);
    // Reads the file at `path`, named `label`, into `batch`.
    void scanPath(const std::string &path, const std::string &label, Batch &batch);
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

}  // namespace pyscan
