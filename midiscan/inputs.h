// The run's inputs as the command takes them: in order, the ones outside
// this run's share (--shard) left out, and for --lyrics and --lrc whether
// each is to be named (one is looked at ahead for that).
#pragma once

#include "input/input_sequence.h"
#include "options.h"

#include <optional>
#include <string>
#include <string_view>

namespace scan {

// The line that reports a failed input: the name escaped as in the FILE
// column, so that one message is one line and nothing in it reaches a
// terminal as a control sequence.
std::string reportLine(std::string_view name, std::string_view message);

class Inputs {
public:
    Inputs(InputSequence &sequence, const CommandLine &line) : sequence_(sequence), line_(line) {}

    // The next input of this run's share. `recorded`: a failure gets a
    // --summary record; `titled`: --lyrics and --lrc name it.
    bool next(Input &input, bool &recorded, bool &titled);

private:
    struct Ahead {
        Input input;
        bool recorded = true;
    };
    bool fetch();

    InputSequence &sequence_;
    const CommandLine &line_;
    std::optional<Ahead> ahead_;
    bool first_ = true;
    bool titled_ = false;
};

}  // namespace scan
