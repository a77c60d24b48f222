// The lists of names that --files-from reads: what a pipeline hands over
// (`find -print0`, a database query) when the names are more than a command
// line holds. A list is read as a stream, a name at a time: the first name
// is scanned while the producer is still writing the rest, and memory holds
// one name, never the list.
#pragma once

#include "input/input_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace scan {

// The longest name a list may hold: the system's path limit. A longer one
// (a list that is no list: a MIDI file named by mistake) ends the list.
std::size_t longestName();

class NameList {
public:
    enum class Next { Name, End, Failed };

    // Opens the list `list` ("-": standard input); one per line, or, with
    // `nulSeparated`, one per NUL-ended entry (a name may then hold any
    // other byte, a line feed included). Returns 0, or the errno of the
    // open that failed.
    int open(const std::string &list, bool nulSeparated);
    // The next name into `name`. A line's carriage return before its line
    // feed is dropped, so a list written with CR LF line ends reads as it
    // was meant. Empty names name no file and are skipped; the last name
    // needs no separator after it. Failed: a read error, a name longer than
    // longestName(), or a NUL byte in a line: message() says which, naming
    // the line, and the list ends there.
    Next next(std::string &name);
    const std::string &message() const { return message_; }
    // Called before a read of the list that would wait for its producer:
    // what the names before have given goes out first.
    void beforeRead(std::function<void()> call) { beforeRead_ = std::move(call); }

private:
    Next fail(const std::string &why);

    InputFile in_;
    bool nulSeparated_ = false;
    bool ended_ = false;
    std::uint64_t line_ = 0;  // the names' lines (entries, with -0) so far
    std::string message_;
    std::function<void()> beforeRead_;
};

}  // namespace scan
