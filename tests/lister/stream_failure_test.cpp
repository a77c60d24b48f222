// miditext when its standard streams fail: output that cannot be written,
// and standard input that holds no readable file. POSIX descriptors are set
// up by hand in the child, between fork and exec.
#include "run_command.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string err;
};

// Runs miditext with `args`; `streams` arranges descriptors 0 and 1 in the
// child (both start as /dev/null), standard error goes to a file.
Outcome run(const std::vector<std::string> &args, const std::function<void()> &streams) {
    const std::string errPath = scratchDir() + "/stream-failure-stderr";
    std::vector<char *> argv{const_cast<char *>(MIDITEXT_PATH)};
    for (const std::string &arg : args) argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int null = open("/dev/null", O_RDWR);
        if (err < 0 || null < 0 || dup2(err, 2) < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(125);
        close(err);
        close(null);
        streams();
        execv(argv[0], argv.data());
        _exit(126);
    }
    Outcome outcome;
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child) return outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    std::ifstream in(errPath, std::ios::binary);
    outcome.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

void toDevFull() {
    const int full = open("/dev/full", O_WRONLY);
    dup2(full, 1);
    close(full);
}

void closeStdout() { close(1); }

// A pipe whose reading end is closed before miditext starts.
void toClosedPipe(void (*onSigpipe)(int)) {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    close(ends[0]);
    dup2(ends[1], 1);
    close(ends[1]);
    std::signal(SIGPIPE, onSigpipe);
}

// About 100 KB of lines, many times stdio's buffer, so that writes fail
// during the read as well as in the last flush.
Bytes manyLines() {
    Bytes events;
    for (int i = 0; i < 200; ++i) events = events + text(0, 1, std::string(500, 'x'));
    return events;
}

std::string cannotWrite(int error) {
    return std::string("miditext: cannot write output: ") + std::strerror(error) + "\n";
}

TEST(StreamFailureTest, LostOutputIsAFailure) {
    struct Output {
        const char *name;
        std::function<void()> streams;
        int error;
    };
    const Output outputs[] = {
        {"/dev/full", toDevFull, ENOSPC},
        {"closed standard output", closeStdout, EBADF},
        {"closed pipe, SIGPIPE ignored", [] { toClosedPipe(SIG_IGN); }, EPIPE},
    };
    struct Input {
        const char *name;
        Bytes file;
    };
    const Input inputs[] = {
        {"one line, written by the last flush", smf({text(0, 3, "one line")})},
        {"lines beyond the buffer", smf({manyLines()})},
    };
    for (const Output &o : outputs) {
        for (const Input &i : inputs) {
            SCOPED_TRACE(std::string(o.name) + ", " + i.name);
            const Outcome outcome = run({writeScratchFile("lost.mid", str(i.file))}, o.streams);
            EXPECT_EQ(cannotWrite(o.error), outcome.err);
            EXPECT_EQ(2, outcome.status);
        }
        // Lost output is reported before a malformed file's status 1 would
        // hide it: the lines written during the read, and the one left for
        // the last flush.
        for (const Bytes &events : {manyLines(), text(0, 3, "one line")}) {
            SCOPED_TRACE(std::string(o.name) + ", malformed");
            const Outcome malformed =
                run({writeScratchFile("lost.mid", str(smf({events + hex("00 f4")})))}, o.streams);
            EXPECT_EQ(cannotWrite(o.error), malformed.err);
            EXPECT_EQ(2, malformed.status);
        }
    }
}

// Standard input from a pseudo-terminal's master whose slave held `bytes`
// and is closed: the reads give those bytes, then EIO.
void fromHungUpTerminal(const std::string &bytes) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(124);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    if (slave < 0 || tcgetattr(slave, &raw) != 0) _exit(124);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    if (write(slave, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(125);
    close(slave);
    dup2(master, 0);
    close(master);
}

// Standard input from a pipe that holds `bytes` and is open at its other end,
// read without blocking: the reads give those bytes, then EAGAIN.
void fromIdlePipe(const std::string &bytes) {
    int ends[2];
    if (pipe(ends) != 0) _exit(125);
    if (write(ends[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(125);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    dup2(ends[0], 0);
    close(ends[0]);
    // The writing end stays open in miditext itself, so that no end of file comes.
    if (ends[1] < 3) _exit(125);
}

// A read that fails is not malformed input: status 2 and the system's reason,
// after the lines that the bytes before it gave, whether the failure comes
// at the start, inside the header or inside a track.
TEST(StreamFailureTest, AFailedReadIsReportedWithItsReason) {
    const std::string file = str(smf({text(0, 3, "first"), text(0, 3, "second")}));
    const std::string outPath = scratchDir() + "/read-failure-stdout";
    struct Source {
        const char *name;
        void (*setup)(const std::string &);
        int error;
    };
    const Source sources[] = {
        {"a hung-up terminal", fromHungUpTerminal, EIO},
        {"a pipe read without blocking", fromIdlePipe, EAGAIN},
    };
    for (const Source &s : sources) {
        for (const std::size_t cut : {std::size_t{0}, std::size_t{6}, file.size() - 3}) {
            SCOPED_TRACE(std::string(s.name) + ", after " + std::to_string(cut) + " bytes");
            const std::string head = file.substr(0, cut);
            const Outcome outcome = run({}, [&] {
                dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
                s.setup(head);
            });
            EXPECT_EQ(std::string("miditext: cannot read standard input: ") + std::strerror(s.error) + "\n",
                      outcome.err);
            EXPECT_EQ(2, outcome.status);
            EXPECT_EQ(cut > 20 ? "first\n" : "", readFile(outPath));
        }
    }
    // A named file whose first read fails: this process's memory at address 0.
    const Outcome named = run({"/proc/self/mem"}, [] {});
    EXPECT_EQ(std::string("miditext: cannot read '/proc/self/mem': ") + std::strerror(EIO) + "\n", named.err);
    EXPECT_EQ(2, named.status);
}

// Standard input a pipe written in two parts, the second once miditext has
// read all of the first, so that one of its reads ends exactly at `cut`.
Outcome runSplitInput(const std::string &input, std::size_t cut, const std::string &outPath) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const int reading = ends[0];
    const int writing = ends[1];
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::thread writer([&] {
        bool written = write(writing, input.data(), cut) == static_cast<ssize_t>(cut);
        for (int waiting = 0; written; ++waiting) {
            int queued = 0;
            if (ioctl(writing, FIONREAD, &queued) != 0 || queued == 0) break;
            usleep(waiting < 100 ? 10 : 1000);
        }
        if (written) written = write(writing, input.data() + cut, input.size() - cut) >= 0;
        close(writing);
    });
    const Outcome outcome = run({}, [&] {
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(reading, 0);
        close(reading);
        close(writing);
    });
    close(reading);
    writer.join();
    std::signal(SIGPIPE, previous);
    return outcome;
}

// Every cut of a file read through a pipe gives the lines and status of the
// whole file: a read of one byte, at the start, inside an event and at the
// end, is no end of the input.
TEST(StreamFailureTest, APipeCutAtEveryOffset) {
    const std::string file = str(smf({text(0, 3, "first") + text(0, 5, "a") + text(0, 1, std::string(20, 'x'))}));
    const std::string expected = "first\na\n" + std::string(20, 'x') + "\n";
    const std::string outPath = scratchDir() + "/split-stdout";
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Outcome outcome = runSplitInput(file, cut, outPath);
        EXPECT_EQ("", outcome.err);
        EXPECT_EQ(0, outcome.status);
        EXPECT_EQ(expected, readFile(outPath));
        if (HasFailure()) return;
    }
}

TEST(StreamFailureTest, AClosedPipeEndsTheProcessBySigpipeByDefault) {
    const Outcome outcome =
        run({writeScratchFile("pipe.mid", str(smf({manyLines()})))}, [] { toClosedPipe(SIG_DFL); });
    EXPECT_EQ("", outcome.err);
    EXPECT_EQ(128 + SIGPIPE, outcome.status);
}

TEST(StreamFailureTest, StandardInputWithoutAReadableFile) {
    const std::string file = writeScratchFile("input.mid", str(smf({text(0, 3, "never read")})));
    const std::string outPath = scratchDir() + "/stream-failure-stdout";
    struct Case {
        const char *name;
        std::function<void()> stdinSetup;
        int error;
    };
    const Case cases[] = {
        {"a directory", [] { dup2(open(scratchDir().c_str(), O_RDONLY), 0); }, EISDIR},
        {"closed", [] { close(0); }, EBADF},
        {"open for writing only", [&] { dup2(open(file.c_str(), O_WRONLY), 0); }, EBADF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run({}, [&] {
            dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            c.stdinSetup();
        });
        EXPECT_EQ(std::string("miditext: cannot read standard input: ") + std::strerror(c.error) + "\n",
                  outcome.err);
        EXPECT_EQ(2, outcome.status);
        std::ifstream out(outPath, std::ios::binary);
        EXPECT_EQ(std::istreambuf_iterator<char>(), std::istreambuf_iterator<char>(out)) << "output written";
    }
}

}  // namespace
