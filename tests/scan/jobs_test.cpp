// -j: worker processes write, through the parent, byte for byte what one
// process writes, in every mode; a closed output, a worker that dies and an
// interrupt end the run with no worker left.
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

#if !defined(_WIN32)

namespace fs = std::filesystem;

Bytes file(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes out = mthd(format, static_cast<int>(tracks.size()), division);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack());
    return out;
}

// A folder of its own: songs with and without lyrics, malformed ones, a
// name that cannot be read, an archive where the build reads them.
std::string mixedFolder() {
    const std::string dir = scratchDir() + "/jobs";
    if (fs::exists(dir)) return dir;
    for (int i = 0; i < 60; ++i) {
        const std::string n = std::to_string(i);
        Bytes track = text(0, 3, "song " + n);
        if (i % 3 == 0) track = track + text(0, 5, "la ") + text(96, 5, "\\li " + n) + text(96, 5, "/lo");
        std::string bytes = str(file(1, 96, {track}));
        if (i % 7 == 0) bytes = bytes.substr(0, bytes.size() - 3);
        writeScratchFile("jobs/" + std::string(i % 2 ? "a/" : "b/") + "s" + n + ".mid", bytes);
    }
    writeScratchFile("jobs/c/noise.mid", "no MIDI here");
    fs::create_symlink(dir + "/gone.mid", dir + "/dangling.mid");
    return dir;
}

// The same command with -j 1 and with workers, standard output and error
// in one file (so that their order shows too).
void expectSameAsOne(const std::string &args, const std::string &input = "") {
    const std::string from = input.empty() ? "" : " < " + shellQuote(input);
    const CommandResult one = runShell("MIDISCAN -j 1 " + args + from + " 2>&1");
    for (const char *jobs : {"2", "5", "16"}) {
        const CommandResult many = runShell("MIDISCAN -j " + std::string(jobs) + " " + args + from + " 2>&1");
        EXPECT_TRUE(one.out == many.out) << "-j " << jobs << " " << args << "\n" << many.out.substr(0, 2000);
        EXPECT_EQ(one.status, many.status) << args;
    }
}

TEST(JobsTest, SameBytesAsOneProcessInEveryMode) {
    const std::string dir = shellQuote(mixedFolder());
    const std::string song = writeScratchFile("jobs-one.mid", str(file(1, 96, {text(0, 1, "one")})));
    const std::string list = writeScratchFile("jobs-list", song + "\n" + mixedFolder() + "/b\n" + song + "\n");
    for (const char *mode : {"", "--summary", "--summary --json", "--json --hex", "--header", "--lyrics", "--lrc=words",
                             "-t lyric -e latin1", "--shard=2/3", "--malformed-ok"}) {
        expectSameAsOne(std::string(mode) + " " + dir);
        expectSameAsOne(std::string(mode) + " " + dir + " --files-from=" + shellQuote(list) + " " + shellQuote(song));
    }
    // Standard input named again reads on where it ended, with workers too.
    const std::string two = writeScratchFile(
        "jobs-two.mid", str(file(0, 96, {text(0, 3, "one")}) + file(0, 96, {text(0, 3, "two")})));
    expectSameAsOne("- " + dir + " - -", two);
    expectSameAsOne("--lyrics " + shellQuote(song) + " - " + dir, two);
}

TEST(JobsTest, SameBytesAsOneProcessOnTheCorpus) {
    if (!fs::is_directory(MF_CORPUS_DIR)) GTEST_SKIP() << "no corpus at " << MF_CORPUS_DIR;
    for (const char *mode : {"", "--summary", "--json --hex", "--lyrics", "--lrc=words", "--summary --json"})
        expectSameAsOne(std::string(mode) + " " + shellQuote(MF_CORPUS_DIR));
}

// The processes of midiscan (the parent and its workers, whose command
// lines are the same) run with --label=TOKEN: not the shells that start
// them, whose command lines hold the token too.
std::string processes(const std::string &token, const std::string &options = "") {
    return "pgrep -f " + options + " -- '^[^ ]*midiscan .*--label=" + token + "'";
}

// Whether any of them is left, after its run has ended (the workers end at
// once with their parent).
bool workersLeft(const std::string &token) {
    for (int i = 0; i < 50; ++i) {
        if (runCommandLine(processes(token) + " >/dev/null").status != 0) return false;
        runCommandLine("sleep 0.1");
    }
    return true;
}

TEST(JobsTest, AClosedOutputEndsEveryWorker) {
    const std::string dir = shellQuote(mixedFolder());
    CommandResult result = runShell("MIDISCAN -j 4 --label=closed-full " + dir + " > /dev/full");
    EXPECT_EQ("midiscan: write error: No space left on device\n", result.err.substr(result.err.rfind("midiscan: w")));
    EXPECT_EQ(2, result.status);
    EXPECT_FALSE(workersLeft("closed-full"));
    // A pipe closed early, SIGPIPE at its default and ignored. The folder
    // forty times over: more than a pipe holds, so that the run cannot end
    // before the reader has gone.
    std::string dirs;
    for (int i = 0; i < 40; ++i) dirs += " " + dir;
    result = runShell("bash -c \"MIDISCAN -j 4 --label=closed-pipe" + dirs +
                      " 2>/dev/null | head -c 1 >/dev/null; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ(128 + 13, result.status);
    result = runShell("bash -c \"trap '' PIPE; MIDISCAN -j 4 --label=closed-pipe" + dirs +
                      " 2>&1 | head -c 1 >/dev/null; exit \\${PIPESTATUS[0]}\"");
    EXPECT_EQ(2, result.status);
    EXPECT_FALSE(workersLeft("closed-pipe"));
}

// A worker killed mid-run: the parent says so and stops, status 2; so does
// an interrupt of the whole group, with nothing left running.
TEST(JobsTest, AWorkerThatDiesAndAnInterrupt) {
    const std::string song = writeScratchFile("dies/k.mid", str(file(1, 96, {text(0, 1, "k")})));
    const std::string dir = scratchDir() + "/dies";
    const std::string start = "cd " + shellQuote(dir) + " && rm -f names records && mkfifo names records; ";
    CommandResult result = runShell(
        start + "{ MIDISCAN -j 3 --label=worker-dies --files-from=names > records 2>err; echo $? > status; } & "
                "exec 4<records 3>names && echo k.mid >&3 && first=$(timeout 20 head -n 1 <&4) && "
                "parent=$(" + processes("worker-dies", "-o") + ") && "
                "kill -9 $(pgrep -P \"$parent\" | head -n 1) && sleep 0.2 && "
                // The parent stops once it finds the worker gone, maybe
                // before the last names are written: they then meet no
                // reader, and the shell ignores the SIGPIPE that would end it.
                "trap '' PIPE; for i in 1 2 3 4 5 6; do echo k.mid >&3; done; exec 3>&-; cat <&4 >/dev/null; wait; "
                "printf '%s\\n' \"$first\"; cat err status");
    EXPECT_EQ(dir.substr(0, 0) + "k.mid\t0\t0\t0.000000\ttext\tk\n"
                                 "midiscan: a worker ended by signal 9 (Killed): the scan stops\n2\n",
              result.out);
    EXPECT_FALSE(workersLeft("worker-dies"));

    // Ctrl-C reaches the whole group, the workers maybe first; a shell
    // starts a command in the background with it ignored, which env undoes.
    result = runShell(start + "{ env --default-signal=INT MIDISCAN -j 3 --label=interrupted --files-from=names > records; "
                              "echo \"status $?\" > status; } & "
                              "exec 4<records 3>names && echo k.mid >&3 && timeout 20 head -n 1 <&4 && "
                              "parent=$(" + processes("interrupted", "-o") + ") && "
                              "kill -INT $(pgrep -P \"$parent\") && sleep 0.2 && "
                              "for i in 1 2 3 4 5 6; do echo k.mid >&3; done; sleep 0.3; "
                              "kill -INT \"$parent\" && wait; cat status");
    EXPECT_EQ("k.mid\t0\t0\t0.000000\ttext\tk\nstatus 130\n", result.out);
    EXPECT_FALSE(workersLeft("interrupted"));
}

#endif

}  // namespace
