#include "lister_cases.h"

#if defined(_WIN32)
const char *const kLineEnd = "\r\n";
#else
const char *const kLineEnd = "\n";
#endif

std::string lines(std::initializer_list<std::string> texts) {
    std::string out;
    for (const std::string &t : texts) out += t + kLineEnd;
    return out;
}

namespace {

const Bytes kNonPrintable = hex("00 09 0a 0d 1b 7f 80 ff");

// Texts of every length from 1 to 17, across each length class of the
// printer's two paths (the word that a text of 1 to 7 bytes takes into the
// block, and the copy by classes below 4, 8 and 16 and from 16 on that every
// text takes on a terminal), with each byte from the edges of the printable
// range in every place: seven texts of each length, the edges rotated by one
// place from each to the next.
const Bytes kEdges = hex("1f 20 41 7e 7f 80 ff");
Bytes textsOfEveryLength() {
    Bytes events;
    for (std::size_t length = 1; length <= 17; ++length)
        for (std::size_t turn = 0; turn < kEdges.size(); ++turn) {
            Bytes letters;
            for (std::size_t i = 0; i < length; ++i) letters.push_back(kEdges[(turn + i) % kEdges.size()]);
            events = events + meta(0, 0x01, letters);
        }
    return smf({events});
}
std::string linesOfEveryLength() {
    const std::string shown = "? A~???";
    std::string out;
    for (std::size_t length = 1; length <= 17; ++length)
        for (std::size_t turn = 0; turn < shown.size(); ++turn) {
            for (std::size_t i = 0; i < length; ++i) out += shown[(turn + i) % shown.size()];
            out += kLineEnd;
        }
    return out;
}

}  // namespace

const std::vector<ListerCase> kListerCases = {
    {"NameAndLyric", smf({meta(0, 0x03, hex("50 69 61 6e 6f")) + meta(0, 0x05, hex("4c 61 0a"))}),
     lines({"Piano", "La?"}), 0},
    {"NoTextEvents", smf({hex("00 90 3c 40  10 80 3c 00") + endOfTrack()}), "", 0},
    {"EveryNonPrintableClass",
     smf({meta(0, 0x01, ascii(" a") + kNonPrintable + ascii("~?") + hex("1f 20 7e 7f"))}),
     lines({" a????????~?? ~?"}), 0},
    {"EveryLengthOfShortText", textsOfEveryLength(), linesOfEveryLength(), 0},
    {"EmptyText", smf({meta(0, 0x01, {}) + text(0, 0x06, "after")}), lines({"", "after"}), 0},
    {"AllFifteenTypesAlike", smf({text(0, 0x01, "one") + text(0, 0x0F, "fifteen") +
                                  text(0, 0x10, "not a text type")}),
     lines({"one", "fifteen"}), 0},
    {"TracksInFileOrder", smf({text(0, 3, "first"), text(0, 3, "second") + text(5, 6, "mark")}),
     lines({"first", "second", "mark"}), 0},
    // CR LF and 0x1A in a delta time, note data and a text arrive as stored.
    {"CrLfAndEofByteInsideChunks",
     smf({hex("8d 0a 90 0d 0a  1a 0d 1a") + meta(0x1A, 0x05, hex("0d 0a 1a 41")) +
          text(0x0D, 0x05, "end")}),
     lines({"???A", "end"}), 0},
    {"TracksBeyondTheAnnouncedCountAreNotListed",
     mthd(0, 1, 96) + mtrk(text(0, 3, "listed")) + mtrk(text(0, 3, "unlisted")), lines({"listed"}),
     0},
    {"TrailingBytesAreNotRead", smf({text(0, 3, "song")}) + ascii("garbage \x01\x02"),
     lines({"song"}), 0},
    {"MalformedAfterSomeTextsKeepsTheirLines",
     smf({text(0, 3, "kept") + text(0, 5, "also kept") + hex("00 f3")}), lines({"kept", "also kept"}),
     1},
    {"MissingTrackKeepsTheLines", mthd(1, 2, 96) + mtrk(text(0, 1, "only")), lines({"only"}), 1},
    {"EmptyInput", {}, "", 1},
    {"NotAMidiFile", ascii("RIFF\x10\0\0\0RMIDdata"), "", 1},
};
