#include "progress.h"

#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace scan {

namespace {

Progress *g_current = nullptr;

// 1234567 as "1,234,567".
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

std::string size(std::uint64_t bytes) {
    const char *units[] = {"B", "KiB", "MiB", "GiB", "TiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit + 1 < sizeof units / sizeof *units) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace

bool errorIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

Progress::Progress(bool shown, std::uint64_t total) : shown_(shown), total_(total), start_(Clock::now()) {
    drawn_ = start_;
    if (shown_) g_current = this;
}

Progress::~Progress() {
    clear();
    if (g_current == this) g_current = nullptr;
}

Progress *Progress::current() { return g_current; }

void Progress::update(std::uint64_t files, std::uint64_t bytes, std::uint64_t done) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - drawn_ < std::chrono::milliseconds(100)) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string line = "\rmidiscan: " + grouped(files) + (files == 1 ? " file, " : " files, ") + size(bytes) + ", " +
                       grouped(static_cast<std::uint64_t>(static_cast<double>(files) / seconds)) + " files/s";
    if (total_ > 0 && done <= total_) {
        const double share = static_cast<double>(done) / static_cast<double>(total_);
        char text[64];
        const double left = share > 0 ? seconds * (1 - share) / share : 0;
        const auto whole = static_cast<unsigned long>(left);
        std::snprintf(text, sizeof text, ", %.0f%% done, %lu:%02lu left", share * 100, whole / 60, whole % 60);
        line += text;
    }
    line += "\x1b[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    standing_ = true;
}

void Progress::clear() {
    if (!standing_) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    standing_ = false;
}

}  // namespace scan
