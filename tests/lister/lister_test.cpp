// The miditext command, end to end through the built binary.
#include "run_command.h"
#include "case_name.h"
#include "lister_cases.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ListerTest : public ::testing::TestWithParam<ListerCase> {};

// Every case gives the same output and status from a named file and from
// standard input, and never writes to standard error.
TEST_P(ListerTest, NamedFileAndStandardInput) {
    const ListerCase &c = GetParam();
    const std::string path = writeScratchFile(std::string(c.name) + ".mid", str(c.input));
    const CommandResult named = runMiditext({path});
    EXPECT_EQ(c.out, named.out);
    EXPECT_EQ("", named.err);
    EXPECT_EQ(c.status, named.status);
    const CommandResult piped = runMiditext({}, path);
    EXPECT_EQ(c.out, piped.out);
    EXPECT_EQ("", piped.err);
    EXPECT_EQ(c.status, piped.status);
}

#if !defined(_WIN32)
// On a terminal each line is passed on as it is made, by the printer's
// general copy rather than the word path that gathers short texts into a
// block: the same lines, each newline turned into CR LF by the terminal.
TEST_P(ListerTest, OnATerminal) {
    const ListerCase &c = GetParam();
    bool available = false;
    const CommandResult result =
        runMiditextOnTerminal(writeScratchFile(std::string(c.name) + ".mid", str(c.input)), available);
    if (!available) GTEST_SKIP() << "no pseudo-terminal here";
    std::string expected;
    for (char letter : c.out) expected += letter == '\n' ? std::string("\r\n") : std::string(1, letter);
    EXPECT_EQ(expected, result.out);
    EXPECT_EQ(c.status, result.status);
}
#endif

INSTANTIATE_TEST_SUITE_P(Cases, ListerTest, ::testing::ValuesIn(kListerCases), caseName<ListerCase>);

TEST(ListerCommandTest, ALargeTextIsPrintedWhole) {
    std::string big(3 * 1024 * 1024, 'x');
    for (std::size_t i = 0; i < big.size(); i += 4099) big[i] = '\x80';
    const Bytes file = smf({meta(0, 0x01, ascii(big)) + text(0, 0x05, "tail")});
    for (char &c : big) c = c == '\x80' ? '?' : c;
    const CommandResult result = runMiditext({writeScratchFile("big.mid", str(file))});
    EXPECT_EQ(0, result.status);
    EXPECT_TRUE(result.out == lines({big, "tail"})) << "output of " << result.out.size() << " bytes";
}

// The byte source reads 128 KiB at a time: a file one byte longer ends in a
// read of one byte, one byte shorter in a read that is not full.
TEST(ListerCommandTest, FilesAboutTheReadSize) {
    constexpr std::size_t kRead = std::size_t{1} << 17;
    for (const std::size_t size : {kRead - 1, kRead, kRead + 1, 2 * kRead + 1}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        // The header (14), the track's tag and length (8), the event's delta,
        // type and three-byte length (6), then the text.
        const std::string letters(size - 28, 'x');
        const Bytes file = smf({meta(0, 0x01, ascii(letters))});
        ASSERT_EQ(size, file.size());
        const CommandResult result = runMiditext({writeScratchFile("read-size.mid", str(file))});
        EXPECT_EQ(0, result.status);
        EXPECT_TRUE(result.out == lines({letters})) << "output of " << result.out.size() << " bytes";
    }
}

TEST(ListerCommandTest, OnlyTheFirstArgumentIsUsed) {
    const std::string first = writeScratchFile("first.mid", str(smf({text(0, 3, "first")})));
    const std::string second = writeScratchFile("second.mid", str(smf({text(0, 3, "second")})));
    const CommandResult result = runMiditext({first, second, "/no/such/file"});
    EXPECT_EQ(lines({"first"}), result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// The argument is `-` itself, run in a folder that holds a file named so:
// standard input holds a different file, so reading it would show.
TEST(ListerCommandTest, DashIsAnOrdinaryFileName) {
    writeScratchFile("dash/-", str(smf({text(0, 3, "from the file named -")})));
    const std::string other = writeScratchFile("stdin.mid", str(smf({text(0, 3, "from stdin")})));
#if defined(_WIN32)
    const std::string changeFolder = "cd /d ";
#else
    const std::string changeFolder = "cd ";
#endif
    const CommandResult result = runCommandLine(changeFolder + shellQuote(scratchDir() + "/dash") + " && " +
                                                shellQuote(MIDITEXT_PATH) + " - < " + shellQuote(other));
    EXPECT_EQ(lines({"from the file named -"}), result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// The name in the message is escaped as midiscan's FILE column escapes it:
// a backslash doubled (Windows paths hold them), controls as \n or \xHH.
std::string escapedName(const std::string &name) {
    std::string out;
    for (char c : name) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

TEST(ListerCommandTest, AFileThatCannotBeOpened) {
    struct Case {
        std::string path;
        std::string reason;
        std::string shown;  // the path in the message
    };
    std::vector<Case> cases = {
        {scratchDir() + "/no-such-file.mid", "No such file or directory", ""},
        {scratchDir(), "Is a directory", ""},
        {"", "No such file or directory", ""},
    };
#if !defined(_WIN32)
    // One message, one line, and nothing in it that a terminal obeys. (Not
    // under wine: cmd.exe passes no line feed in an argument.)
    cases.push_back({"/no/such\nfile\x1b[2J\\\xE9.mid", "No such file or directory",
                     "/no/such\\nfile\\x1b[2J\\\\\\xe9.mid"});
#endif
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const CommandResult result = runMiditext({c.path});
        const std::string shown = c.shown.empty() ? escapedName(c.path) : c.shown;
        EXPECT_EQ("", result.out);
        EXPECT_EQ("miditext: cannot open '" + shown + "': " + c.reason + kLineEnd, result.err);
        EXPECT_EQ(2, result.status);
    }
}

// About 100 KB of lines, many times stdio's buffer: when the read fails, part
// of the output has long been written out and the rest is still buffered.
// Every line must arrive, whichever layer of the reader fails, with standard
// output a pipe and a file; so must the few lines of a short listing, which
// are all still buffered, and those of a read that does not fail.
TEST(ListerCommandTest, EveryLineWrittenBeforeAFailureSurvivesInAPipeAndAFile) {
    Bytes events;
    std::string many;
    for (int i = 0; i < 200; ++i) {
        const std::string line = "line " + std::to_string(i) + " " + std::string(500, 'x');
        events = events + text(0, 1, line);
        many += line + kLineEnd;
    }
    struct Failure {
        const char *name;
        Bytes file;
        std::string out;
        int status;
    };
    const Failure failures[] = {
        {"input ends inside a text", mthd(1, 1, 96) + mtrk(events + hex("00 ff 01 05 41 42")), many, 1},
        {"a byte that begins no event", smf({events + hex("00 f4")}), many, 1},
        {"a missing track", mthd(1, 2, 96) + mtrk(events), many, 1},
        {"another chunk where a track belongs", mthd(1, 2, 96) + mtrk(events) + ascii("XFIH") + be32(0),
         many, 1},
        {"a short listing, then running status with no status",
         smf({text(0, 3, "kept") + text(0, 1, "too") + hex("00 3c")}), lines({"kept", "too"}), 1},
        {"no failure", smf({text(0, 3, "fine")}), lines({"fine"}), 0},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        const CommandResult piped = runMiditextPiped(str(f.file));
        EXPECT_TRUE(piped.out == f.out) << piped.out.size() << " bytes in the pipe";
        EXPECT_EQ("", piped.err);
        EXPECT_EQ(f.status, piped.status);
        const CommandResult toFile = runMiditext({writeScratchFile("failing.mid", str(f.file))});
        EXPECT_TRUE(toFile.out == f.out) << toFile.out.size() << " bytes in the file";
        EXPECT_EQ("", toFile.err);
        EXPECT_EQ(f.status, toFile.status);
    }
}

#if !defined(_WIN32)
TEST(ListerCommandTest, LinesWrittenBeforeAFailureReachATerminal) {
    const Bytes file = smf({text(0, 3, "kept") + text(0, 1, "too") + hex("00 3c")});
    bool available = false;
    const CommandResult result =
        runMiditextOnTerminal(writeScratchFile("terminal.mid", str(file)), available);
    if (!available) GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ("kept\r\ntoo\r\n", result.out);
    EXPECT_EQ(1, result.status);
}
#endif

}  // namespace
