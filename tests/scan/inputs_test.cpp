// Inputs met as they come: deep trees, links that lead nowhere, lists read
// as streams and lists that are no lists, shares of a run, the status
// option and standard input's name.
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

#if defined(_WIN32)
constexpr const char *kErrEnd = "\r\n";
#else
constexpr const char *kErrEnd = "\n";
#endif

Bytes file(int format, int division, std::initializer_list<Bytes> tracks) {
    Bytes out = mthd(format, static_cast<int>(tracks.size()), division);
    for (const Bytes &t : tracks) out = out + mtrk(t + endOfTrack());
    return out;
}

// A label as the FILE column and messages write it: Windows paths hold
// backslashes.
std::string tsv(const std::string &label) {
    std::string out;
    for (char c : label) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

std::string song(const std::string &words) { return str(file(1, 96, {text(0, 1, words)})); }

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

#if !defined(_WIN32)
// A tree 2,000 folders deep, its path far past the system's limit, walks
// with few descriptors: one folder open at a time.
TEST(WalkDepthTest, ATreeDeeperThanThePathLimit) {
    const std::string root = scratchDir() + "/deep";
    fs::create_directories(root);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    std::string expected = root;
    for (int level = 0; level < 2000; ++level) {
        const std::string name = "level-" + std::to_string(level);
        ASSERT_EQ(0, ::mkdirat(fd, name.c_str(), 0755));
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        expected += "/" + name;
        if (level == 0 || level == 1999) {
            const std::string bytes = song(std::to_string(level));
            const int out = ::openat(fd, "song.mid", O_WRONLY | O_CREAT, 0644);
            ASSERT_EQ(static_cast<long>(bytes.size()), ::write(out, bytes.data(), bytes.size()));
            ::close(out);
        }
    }
    ::close(fd);
    ASSERT_GT(expected.size(), 16000u);
    const CommandResult result = runShell("ulimit -n 16 && MIDISCAN " + shellQuote(root));
    // The deepest file comes first: "level-1/" sorts before "song.mid".
    EXPECT_EQ(expected + "/song.mid\t0\t0\t0.000000\ttext\t1999\n" + root +
                  "/level-0/song.mid\t0\t0\t0.000000\ttext\t0\n",
              result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
}

// Links with a MIDI name that lead nowhere, or round in a loop, are
// reported as unreadable files, in their place; other names are not looked
// at. Entries sort as their paths do: "a-b" < "a.mid" < "a/..." < "a0".
TEST(WalkLinkTest, LinksThatLeadNowhereAreReported) {
    const std::string dir = scratchDir() + "/nowhere";
    for (const char *name : {"a.mid", "a/b.mid", "a-b.mid", "a0.mid"}) writeScratchFile(std::string("nowhere/") + name, song(name));
    fs::create_symlink(dir + "/missing.mid", dir + "/dangling.mid");
    fs::create_symlink(dir + "/loop.mid", dir + "/loop.mid");
    fs::create_symlink(dir + "/missing.txt", dir + "/other.txt");
    const CommandResult result = runMidiscan({"--summary", dir});
    const auto ok = [&](const std::string &name) {
        return dir + "/" + name + "\tok\t1\t1\t96\t0.000000\t1\tASCII\t\t0\t\n";
    };
    EXPECT_EQ(ok("a-b.mid") + ok("a.mid") + ok("a/b.mid") + ok("a0.mid") + dir +
                  "/dangling.mid\tunreadable\t\t\t\t\t\t\t\t\tNo such file or directory\n" + dir +
                  "/loop.mid\tunreadable\t\t\t\t\t\t\t\t\tToo many levels of symbolic links\n",
              result.out);
    EXPECT_EQ("midiscan: " + dir + "/dangling.mid: No such file or directory\nmidiscan: " + dir +
                  "/loop.mid: Too many levels of symbolic links\n",
              result.err);
    EXPECT_EQ(2, result.status);
}

// A list is read as it is written: the first file's records are out while
// the producer still holds the rest (it waits for them before writing on).
TEST(ListStreamTest, TheFirstRecordBeforeTheListEnds) {
    const std::string a = writeScratchFile("slow/a.mid", song("a"));
    const std::string b = writeScratchFile("slow/b.mid", song("b"));
    const std::string dir = scratchDir() + "/slow";
    // In one process and with workers.
    for (const char *jobs : {"-j 1", "-j 3"}) {
        const CommandResult result = runShell(
            "cd " + shellQuote(dir) + " && rm -f names records && mkfifo names records && (MIDISCAN " + jobs +
            " --files-from=names > records &) && exec 4<records 3>names && printf '%s\\n' " + shellQuote(a) +
            " >&3 && first=$(timeout 20 head -n 1 <&4) && printf 'first: %s\\n' \"$first\" && printf '%s\\n' " +
            shellQuote(b) + " >&3 && exec 3>&- && cat <&4");
        EXPECT_EQ("first: " + a + "\t0\t0\t0.000000\ttext\ta\n" + b + "\t0\t0\t0.000000\ttext\tb\n", result.out)
            << jobs;
    }
}
// Runs `command` through sh with standard error a pseudo-terminal of the
// test's own; returns what reached the terminal.
std::string errorOnTerminal(const std::string &command) {
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child < 0) return "no pseudo-terminal";
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string seen;
    char block[4096];
    for (;;) {
        const ssize_t count = read(terminal, block, sizeof block);
        if (count > 0) {
            seen.append(block, static_cast<std::size_t>(count));
        } else if (count == 0 || errno != EINTR) {
            break;
        }
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    close(terminal);
    return seen;
}

// A scan that runs past a second shows a line in place on a terminal, and
// erases it at the end and before a message; never in a pipe or a file
// unless asked for.
TEST(ProgressTest, OnATerminalOnly) {
    const std::string a = writeScratchFile("progress/a.mid", song("a"));
    const std::string program = shellQuote(MIDISCAN_PATH);
    const std::string slow = "{ echo " + shellQuote(a) + "; sleep 1.3; echo " + shellQuote(a) + "; echo " +
                             shellQuote(a) + "; }";
    const std::string out = shellQuote(scratchDir() + "/progress/out");
    const std::string shown = errorOnTerminal(slow + " | " + program + " --files-from=- > " + out);
    EXPECT_EQ(0u, shown.find("\rmidiscan: 2 files, 62 B, ")) << shown;
    EXPECT_NE(std::string::npos, shown.find(" files/s\x1b[K")) << shown;
    EXPECT_EQ("\r\x1b[K", shown.substr(shown.size() - 4)) << shown;
    EXPECT_EQ(std::string::npos, shown.find('\n'));
    EXPECT_EQ(3u, lines(readFile(scratchDir() + "/progress/out")).size());
    const std::string missing = scratchDir() + "/progress/missing.mid";
    const std::string withMessage = errorOnTerminal("{ echo " + shellQuote(a) + "; sleep 1.3; echo " + shellQuote(a) +
                                                    "; echo " + shellQuote(missing) + "; } | " + program +
                                                    " --files-from=- > " + out);
    EXPECT_NE(std::string::npos,
              withMessage.find("\x1b[K\r\x1b[Kmidiscan: " + missing + ": No such file or directory\r\n"))
        << withMessage;
    EXPECT_EQ("", errorOnTerminal(slow + " | " + program + " --no-progress --files-from=- > " + out));
    // In a pipe or a file: none, unless --progress asks.
    EXPECT_EQ("", runShell(slow + " | MIDISCAN --files-from=-").err);
    EXPECT_EQ(0u, runShell(slow + " | MIDISCAN --progress --files-from=-").err.find("\rmidiscan: 2 files"));
}
#endif

// A list that is no list (a MIDI file named by mistake, a name past the
// path limit) ends with one short message naming its line, status 2; the
// names before it are read.
TEST(ListFaultTest, NamesThatAreNoNames) {
#if defined(_WIN32)
    const std::size_t limit = 260;
#else
    const std::size_t limit = 4096;
#endif
    const std::string longer = "a name longer than " + std::to_string(limit) + " bytes";
    const std::string a = writeScratchFile("nonames/a.mid", song("a"));
    const std::string record = tsv(a) + "\t0\t0\t0.000000\ttext\ta\n";
    struct Case {
        const char *name;
        std::string list;
        bool nul;
        std::string message;
    };
    const std::string huge(100000, 'x');
    const std::vector<Case> cases = {
        {"binary", a + "\n" + song("a") + std::string(1 << 20, '\x01'), false,
         "line 2: a NUL byte in a name (NUL-separated names need -0)"},
        {"long line", a + "\n\n" + huge + "\n" + a + "\n", false, "line 3: " + longer},
        {"long entry", a + '\0' + huge, true, "name 2: " + longer},
        {"past the limit", a + "\n" + std::string(limit + 1, 'y') + "\n", false, "line 2: " + longer},
    };
    for (const Case &c : cases) {
        const std::string list = writeScratchFile("nonames/list", c.list);
        std::vector<std::string> args = {"--files-from=" + list};
        if (c.nul) args.emplace_back("-0");
        const CommandResult result = runMidiscan(args);
        EXPECT_EQ(record, result.out) << c.name;
        EXPECT_EQ("midiscan: " + tsv(list) + ": " + c.message + kErrEnd, result.err) << c.name;
        EXPECT_EQ(2, result.status) << c.name;
    }
    // At the limit, with its CR dropped, a name is a name like any other.
    const std::string list = writeScratchFile("nonames/crlf", std::string(limit, 'z') + "\r\n");
    const CommandResult result = runMidiscan({"--files-from=" + list});
    EXPECT_EQ(0u, result.err.find("midiscan: " + std::string(limit, 'z') + ": ")) << result.err;
    EXPECT_EQ(std::string::npos, result.err.find("longer than"));
}

// N shares of a run: disjoint, together every file once, each file in the
// same share however it is named; 0/N is N/N.
TEST(ShardTest, SharesCoverEveryFileOnce) {
    const std::string dir = scratchDir() + "/shards";
    std::set<std::string> all;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "s" + std::to_string(i) + ".mid";
        writeScratchFile("shards/" + std::string(i % 2 ? "sub/" : "") + name, song(name));
        all.insert(name);
    }
    const auto wordsOf = [](const CommandResult &result) {
        std::vector<std::string> words;
        for (const std::string &line : lines(result.out)) words.push_back(line.substr(line.rfind('\t') + 1));
        return words;
    };
    for (unsigned count : {1u, 3u, 7u}) {
        std::multiset<std::string> seen;
        for (unsigned index = 1; index <= count; ++index) {
            const std::string shard = "--shard=" + std::to_string(index) + "/" + std::to_string(count);
            const std::vector<std::string> words = wordsOf(runMidiscan({shard, dir}));
            seen.insert(words.begin(), words.end());
            // Named otherwise: through a trailing slash, "..", a list.
            const std::string list = writeScratchFile("shard-list", dir + "/sub/../s0.mid\n" + dir + "/s2.mid\n" + dir + "/sub\n");
            std::vector<std::string> again = wordsOf(runMidiscan({shard, dir + "/"}));
            EXPECT_EQ(words, again);
            std::vector<std::string> listed = wordsOf(runMidiscan({shard, "--files-from=" + list}));
            for (const std::string &word : listed)
                EXPECT_NE(words.end(), std::find(words.begin(), words.end(), word)) << word;
            if (index == count) {
                EXPECT_EQ(words, wordsOf(runMidiscan({"--shard=0/" + std::to_string(count), dir})));
            }
        }
        EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end()), seen) << count;
    }
    for (const char *wrong : {"--shard=4/3", "--shard=1/0", "--shard=1", "--shard=a/3", "--shard=-1/3"}) {
        const CommandResult result = runMidiscan({wrong, dir});
        EXPECT_EQ(2, result.status) << wrong;
        EXPECT_NE(std::string::npos, result.err.find("--shard takes I/N")) << wrong;
    }
}

// --malformed-ok: a malformed file is still reported, with status 0; an
// unreadable one is still 2. --label: standard input's name everywhere.
TEST(MapStepTest, MalformedOkAndLabel) {
    const std::string good = writeScratchFile("map/good.mid", song("good"));
    const std::string bad = writeScratchFile("map/bad.mid", str(mthd(1, 1, 96) + mtrk(hex("00 ff 03 05 41"))));
    CommandResult result = runMidiscan({"--malformed-ok", good, bad});
    EXPECT_EQ(tsv(good) + "\t0\t0\t0.000000\ttext\tgood\n", result.out);
    EXPECT_EQ("midiscan: " + tsv(bad) + ": premature EOF" + kErrEnd, result.err);
    EXPECT_EQ(0, result.status);
    result = runMidiscan({"--malformed-ok", bad, scratchDir() + "/map/missing.mid"});
    EXPECT_EQ(2, result.status);

    result = runMidiscan({"--label=from a\tpipe", "--summary"}, good);
    EXPECT_EQ("from a\\tpipe\tok\t1\t1\t96\t0.000000\t1\tASCII\t\t0\t\n", result.out);
    result = runMidiscan({"--label=piped.mid", "--lyrics", "-", good}, bad);
    EXPECT_EQ("midiscan: piped.mid: premature EOF" + std::string(kErrEnd), result.err);
    result = runMidiscan({"--label=x.mid", "--json", "-t", "text"}, good);
    EXPECT_EQ("{\"file\":\"x.mid\",", result.out.substr(0, 16));
}

}  // namespace
