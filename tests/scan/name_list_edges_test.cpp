// --files-from lists with CR, LF and NUL at every place of a name and of the
// list: with -0 a name is every byte between two NULs, CR and LF included;
// a list of lines drops one CR before each LF. Each file's text tells which
// file was read, so that a name read one byte short or long shows.
#include "run_midiscan.h"
#include "smf_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Names hold CR and LF only where the system allows them.
#if !defined(_WIN32)

namespace {

struct Named {
    std::string name;  // below the scratch folder's lists/
    std::string text;
};

// The names: plain, and with a CR or an LF at the start, in the middle and
// at the end.
const Named kNamed[] = {
    {"a.mid", "plain"},        {"\ra.mid", "cr-start"}, {"a\r.mid", "cr-middle"}, {"a.mid\r", "cr-end"},
    {"\na.mid", "lf-start"},   {"a\n.mid", "lf-middle"}, {"a.mid\n", "lf-end"},
    {"a.mid\r\r", "cr-cr-end"}, {"\r", "cr-alone"},
};

std::string pathOf(const Named &named) { return scratchDir() + "/lists/" + named.name; }

// A label as TSV writes it.
std::string escapedLabel(const std::string &path) {
    std::string out;
    for (char c : path) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string recordOf(const Named &named) {
    return escapedLabel(pathOf(named)) + "\t0\t0\t0.000000\ttext\t" + named.text + "\n";
}

void writeFiles() {
    for (const Named &named : kNamed) {
        const Bytes track = text(0, 1, named.text) + endOfTrack();
        writeScratchFile("lists/" + named.name, str(mthd(1, 1, 96) + mtrk(track)));
    }
}

// Every name, NUL-separated, with empty names (NULs in a row) at the start,
// between the names and at the end, and with the last NUL there or not.
TEST(NameListEdgesTest, NulSeparatedNamesKeepEveryCrAndLf) {
    writeFiles();
    std::string expected;
    for (const Named &named : kNamed) expected += recordOf(named);
    for (const std::size_t first : {0u, 1u, 2u}) {
        for (const std::size_t between : {1u, 2u}) {
            for (const std::size_t last : {0u, 1u, 2u}) {
                std::string list(first, '\0');
                for (std::size_t i = 0; i < std::size(kNamed); ++i) {
                    if (i > 0) list += std::string(between, '\0');
                    list += pathOf(kNamed[i]);
                }
                list += std::string(last, '\0');
                SCOPED_TRACE(std::to_string(first) + " NULs first, " + std::to_string(between) + " between, " +
                             std::to_string(last) + " last");
                const std::string listFile = writeScratchFile("lists.bin", list);
                for (const bool fromStdin : {false, true}) {
                    const CommandResult result =
                        fromStdin ? runMidiscan({"-0", "--files-from=-"}, listFile)
                                  : runMidiscan({"--null", "--files-from=" + listFile});
                    EXPECT_EQ(expected, result.out) << (fromStdin ? "standard input" : "named list");
                    EXPECT_EQ("", result.err);
                    EXPECT_EQ(0, result.status);
                }
            }
        }
    }
}

// A list of lines: LF ends a name and one CR before it goes with it (or at
// the end of the list), so a CR elsewhere, and a second CR before the LF,
// are the name's; empty lines (LF or CR LF alone) are skipped, and the last
// line needs no line end.
TEST(NameListEdgesTest, LinesDropOneCrBeforeEachLf) {
    writeFiles();
    const Named &plain = kNamed[0];
    const Named &crStart = kNamed[1];
    const Named &crMiddle = kNamed[2];
    const Named &crEnd = kNamed[3];
    const Named &crAlone = kNamed[8];
    struct Case {
        const char *name;
        std::string list;
        std::vector<const Named *> read;
    };
    const Case cases[] = {
        {"CrAtTheStartAndInTheMiddleKept", pathOf(crStart) + "\n" + pathOf(crMiddle) + "\n", {&crStart, &crMiddle}},
        {"CrLfEndsTheName", pathOf(plain) + "\r\n" + pathOf(crMiddle) + "\r\n", {&plain, &crMiddle}},
        {"OneCrOfTwoBeforeTheLf", pathOf(plain) + "\r\r\n", {&crEnd}},
        // The last line's CR ends it as CR LF would.
        {"CrAtTheListsEndDropped", pathOf(plain) + "\n" + pathOf(plain) + "\r", {&plain, &plain}},
        {"CrCrAtTheListsEnd", pathOf(crStart) + "\n" + pathOf(plain) + "\r\r", {&crStart, &crEnd}},
        {"EmptyLinesSkipped", "\n\r\n" + pathOf(plain) + "\n\n\r\n" + pathOf(crStart) + "\r\n\r\n",
         {&plain, &crStart}},
        {"NameOfACrAlone", pathOf(crAlone) + "\r\n", {&crAlone}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string expected;
        for (const Named *named : c.read) expected += recordOf(*named);
        const std::string listFile = writeScratchFile("lists.txt", c.list);
        for (const bool fromStdin : {false, true}) {
            const CommandResult result = fromStdin ? runMidiscan({"--files-from=-"}, listFile)
                                                   : runMidiscan({"--files-from=" + listFile});
            EXPECT_EQ(expected, result.out) << (fromStdin ? "standard input" : "named list");
            EXPECT_EQ("", result.err);
            EXPECT_EQ(0, result.status);
        }
    }
}

}  // namespace

#endif
