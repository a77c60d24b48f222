// The progress line on standard error: files and bytes read, files a second
// and, where the total is known, the share done and the time left. Shown in
// place (carriage return, erase to the end of the line) once a scan has run
// for a second, where standard error is a terminal or --progress asks;
// erased at the end and before each message.
#pragma once

#include <chrono>
#include <cstdint>

namespace scan {

class Progress {
public:
    // `shown`: the line may be shown at all; `total`: the bytes of the
    // named inputs (an archive's as packed), 0 when not known.
    Progress(bool shown, std::uint64_t total);
    ~Progress();
    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // The counts so far; the line is drawn at most ten times a second.
    void update(std::uint64_t files, std::uint64_t bytes, std::uint64_t done);
    // Erases the line, if it stands, before a message or at the end.
    void clear();

    // The progress of the run, for its messages; null when there is none.
    static Progress *current();

private:
    using Clock = std::chrono::steady_clock;
    bool shown_;
    std::uint64_t total_;
    Clock::time_point start_;
    Clock::time_point drawn_;
    bool standing_ = false;  // the line is on the terminal
};

// Whether standard error is a terminal.
bool errorIsTerminal();

}  // namespace scan
