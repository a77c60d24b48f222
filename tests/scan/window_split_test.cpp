// midiscan's input window, split at every offset: standard input is a pipe
// written in two parts, the second only once midiscan has read all of the
// first, so that one read of the scan ends exactly at the cut. Whatever the
// cut, the output is that of the input written at once: the header search's
// seam between reads, the reader's blocks and the window handed back
// between two files of one standard input.
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const char *bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t wrote = write(fd, bytes, length);
        if (wrote < 0) return false;
        bytes += wrote;
        length -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Runs midiscan with `args`, its standard input a pipe that gets
// input[0, cut), then, once the pipe is empty again, the rest (as much of
// it as midiscan takes: past the bound of the leading bytes it reads no
// more, and a write to its closed pipe fails with EPIPE, SIGPIPE ignored).
CommandResult runSplit(const std::vector<std::string> &args, const std::string &input, std::size_t cut) {
    const std::string outPath = scratchDir() + "/split-stdout";
    const std::string errPath = scratchDir() + "/split-stderr";
    std::vector<char *> argv{const_cast<char *>(MIDISCAN_PATH)};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(ends[0], 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
        close(ends[0]);
        close(ends[1]);
        execv(argv[0], argv.data());
        _exit(126);
    }
    close(ends[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    CommandResult result;
    if (child < 0) {
        std::signal(SIGPIPE, previous);
        close(ends[1]);
        return result;
    }
    bool written = writeAll(ends[1], input.data(), cut);
    // The first part read whole (the time limit of the test bounds the wait).
    for (int waiting = 0; written; ++waiting) {
        int queued = 0;
        if (ioctl(ends[1], FIONREAD, &queued) != 0 || queued == 0) break;
        std::this_thread::sleep_for(std::chrono::microseconds(waiting < 100 ? 10 : 1000));
    }
    if (written) writeAll(ends[1], input.data() + cut, input.size() - cut);
    close(ends[1]);
    std::signal(SIGPIPE, previous);
    int raw = 0;
    if (waitpid(child, &raw, 0) != child) return result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

Bytes file(std::initializer_list<Bytes> tracks) {
    Bytes out = mthd(1, static_cast<int>(tracks.size()), 96);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack());
    return out;
}

// The input written at once, then cut at each of `cuts`: the same output,
// status and messages each time.
void expectSameAtEveryCut(const std::vector<std::string> &args, const std::string &input,
                          const std::vector<std::size_t> &cuts, const std::string &expectedOut) {
    const CommandResult whole = runSplit(args, input, input.size());
    EXPECT_EQ(expectedOut, whole.out);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(input.size()));
        const CommandResult split = runSplit(args, input, cut);
        EXPECT_EQ(whole.out, split.out);
        EXPECT_EQ(whole.err, split.err);
        EXPECT_EQ(whole.status, split.status);
        if (::testing::Test::HasFailure()) return;
    }
}

std::vector<std::size_t> everyOffset(std::size_t size) {
    std::vector<std::size_t> cuts;
    for (std::size_t cut = 0; cut < size; ++cut) cuts.push_back(cut);
    return cuts;
}

// A RIFF wrapper ahead of the header, whose first bytes start false tags
// ("MTh", "MT", "M"), then texts with a tempo between them.
const std::string kWrapped =
    str(ascii("RIFF") + be32(200) + ascii("RMIDMThMTMdata") + hex("60 00") +
        file({text(0, 3, "Song") + tempo(0, 250000) + text(96, 5, "la") + text(96, 6, "\xE9t\xE9")}));

TEST(WindowSplitTest, AWrappedFileAtEveryCut) {
    expectSameAtEveryCut({}, kWrapped, everyOffset(kWrapped.size()),
                         "-\t0\t0\t0.000000\ttrack_name\tSong\n"
                         "-\t0\t96\t0.250000\tlyric\tla\n"
                         "-\t0\t192\t0.500000\tmarker\tété\n");
}

TEST(WindowSplitTest, TwoFilesOfOneStandardInputAtEveryCut) {
    const std::string first = str(file({text(0, 3, "one") + text(10, 1, "1")}));
    const std::string second = str(file({text(0, 3, "two")}));
    expectSameAtEveryCut({"--summary", "-", "-", "-"}, first + second, everyOffset(first.size() + second.size()),
                         "-\tok\t1\t1\t96\t0.052083\t2\tASCII\tone\t0\t\n"
                         "-\tok\t1\t1\t96\t0.000000\t1\tASCII\ttwo\t0\t\n"
                         "-\tmalformed\t\t\t\t\t0\t\t\t0\tnot a MIDI file (no MThd header in its first 64 KiB)\n");
}

// The tag about the bound of the leading bytes (64 KiB), cut about the tag
// and about the bound.
TEST(WindowSplitTest, TheTagAboutTheBoundAtEveryCutNearIt) {
    constexpr std::size_t kBound = std::size_t{1} << 16;
    const std::string song = str(file({text(0, 3, "found")}));
    for (const std::size_t leading : {kBound - 1, kBound, kBound + 1}) {
        SCOPED_TRACE("tag at " + std::to_string(leading));
        std::string input;
        while (input.size() < leading) input += "MTh";
        input.resize(leading);
        input += song;
        std::vector<std::size_t> cuts;
        for (std::size_t cut = leading - 4; cut <= leading + 8; ++cut) cuts.push_back(cut);
        for (std::size_t cut = kBound - 4; cut <= kBound + 8; ++cut) cuts.push_back(cut);
        expectSameAtEveryCut({}, input, cuts,
                             leading <= kBound ? "-\t0\t0\t0.000000\ttrack_name\tfound\n" : "");
    }
}

// Output to a pipe that fills, the process stopped and continued (as job
// control does) while it waits to write: a stop ends a write that has
// passed on part of its bytes, and the rest must follow, not one byte lost
// or doubled.
TEST(WindowSplitTest, OutputWrittenInPartsWhenStoppedAndContinued) {
    std::string letters;
    for (int i = 0; letters.size() < 200000; ++i) letters += std::to_string(i) + ',';
    const std::string path =
        writeScratchFile("stopped/long.mid", str(file({text(0, 1, letters) + text(0, 1, letters)})));
    const std::string expected = "-\t0\t0\t0.000000\ttext\t" + letters + "\n";
    int input = open(path.c_str(), O_RDONLY);
    int ends[2];
    ASSERT_TRUE(input >= 0 && pipe(ends) == 0);
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(input, 0) < 0 || dup2(ends[1], 1) < 0) _exit(125);
        close(ends[0]);
        close(ends[1]);
        execl(MIDISCAN_PATH, MIDISCAN_PATH, static_cast<char *>(nullptr));
        _exit(126);
    }
    close(input);
    close(ends[1]);
    ASSERT_GT(child, 0);
    std::string out;
    char block[4096];
    // Each time the pipe is full and midiscan waits to write more: stopped,
    // a block read (if any has come: a stopped writer writes none), and
    // continued.
    for (int round = 0; round < 20000; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(child, SIGSTOP);
        pollfd ready{ends[0], POLLIN, 0};
        const ssize_t got = poll(&ready, 1, 20) > 0 ? read(ends[0], block, sizeof block) : -1;
        kill(child, SIGCONT);
        if (got == 0) break;
        if (got > 0) out.append(block, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int raw = 0;
    ASSERT_EQ(child, waitpid(child, &raw, 0));
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    EXPECT_TRUE(out == expected + expected) << out.size() << " bytes, not " << 2 * expected.size();
}

}  // namespace
