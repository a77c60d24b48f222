// Writes the fuzzers' seed corpus: every case of the test suite's tables
// (tests/support), and the few seeds below that are no test case, as files.
// Usage: make_seeds DIR, which fills DIR/read_file (a settings byte, then
// the file: bit 0 skips bytes ahead of the header, bit 1 joins sysex
// packets, bit 4 keeps running status across system events) and
// DIR/print_text (the file alone). The corpus under fuzz/corpus
// is this program's output.
#include "lister_cases.h"
#include "smf_bytes.h"
#include "trace_case.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Seed {
    const char *name;
    int settings;  // for read_file, as in trace_case.h
    Bytes file;
};

Bytes repeated(std::size_t count, unsigned char byte) { return Bytes(count, byte); }

// Larger inputs than the tests need, from which fuzzing reaches the growth of
// the message buffer and long runs of tracks, and the regression cases of
// fuzzing findings.
const Seed kSeeds[] = {
    {"text_longer_than_128", kPlain, smf({meta(0, 0x01, repeated(300, 'x')) + text(0, 5, "after")})},
    {"big_sysex_joined", kJoin,
     smf({hex("00 f0") + varlen(200) + repeated(200, 0x11) + hex("00 f7") + varlen(150) +
          repeated(149, 0x22) + hex("f7")})},
    // Runs of channel messages long enough for the reader's skip of them,
    // each kind, running status, delta times of one to four bytes, and the
    // system events that end a run.
    {"long_channel_runs", kPlain, [] {
         Bytes run = hex("00 90 3c 40");
         for (int i = 0; i < 40; ++i) run = run + hex("01 3c 40  81 00 3d 00");
         run = run + hex("00 c1 05  02 06  00 b2 07 64  81 80 00 08 09  00 e3 00 40  00 d4 10  ff 7f 11");
         for (int i = 0; i < 30; ++i) run = run + hex("00 a5 3c 10  05 3d 11");
         run = run + hex("00 f0 02 01 f7  00 90 3c 40") + text(0, 1, "lyric");
         for (int i = 0; i < 30; ++i) run = run + hex("03 3c 40  81 80 80 00 3c 00");
         return smf({run + endOfTrack(), run});
     }()},
    // Texts and tempo events of three tracks: the scanner writes records as
    // read only once no tempo event is left, and the last track's, at an
    // earlier tick, times the texts read before it.
    {"tempo_in_every_track", kPlain,
     smf({tempo(0, 500000) + text(0, 3, "Song") + text(40, 1, "x"),
          text(0, 3, "Voice") + text(48, 5, "la") + tempo(10, 400000) + text(48, 5, "lu"),
          text(0, 5, "li") + tempo(5, 250000) + text(96, 5, "lo")})},
    {"many_tracks_announced", kPlain, mthd(1, 65535, 96) + mtrk({}) + mtrk(text(0, 1, "two"))},
    // Found by the fuzzer (minimised): a meta-event of type 0xFF whose 8-byte
    // length runs past a chunk of 8 bytes was handed over with no data.
    {"finding_meta_length_past_a_short_chunk", kPlain,
     mthd(1, 1, 96) + mtrk(8, hex("00 ff ff  ff ff ff f7 ff ff ff 7e"))},
    // Found by the scanner's fuzzer: a text that begins with a UTF-16 byte
    // order mark made midiscan's auto decode every text of the file as
    // UTF-16, and glibc's converter kept the byte order for the next file.
    {"finding_byte_order_mark_in_a_text", kPlain,
     smf({text(0, 0x0F, "fifteen") + meta(0, 0x01, hex("fe ff ff"))})},
};

// "TrackTagsAreNeverSkippedTo" as "track_tags_are_never_skipped_to".
std::string snakeCase(const char *name) {
    std::string out;
    for (const char *c = name; *c != '\0'; ++c) {
        const unsigned char letter = static_cast<unsigned char>(*c);
        if (std::isupper(letter) && !out.empty()) out += '_';
        out += static_cast<char>(std::tolower(letter));
    }
    return out;
}

bool writeFile(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// One seed for each target; only the read_file one carries the settings.
bool writeSeed(const std::string &dir, const std::string &name, int settings, const Bytes &file) {
    const Bytes settingsByte{static_cast<unsigned char>(settings & kSeedSettings)};
    if (writeFile(dir + "/read_file/" + name, settingsByte + file) &&
        writeFile(dir + "/print_text/" + name, file))
        return true;
    std::fprintf(stderr, "make_seeds: cannot write %s/*/%s\n", dir.c_str(), name.c_str());
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    bool written = true;
    const struct {
        const char *prefix;
        const std::vector<TraceCase> &cases;
    } tables[] = {{"framing_", kFramingCases}, {"track_", kTrackCases}, {"framed_track_", kFramedTrackCases}};
    for (const auto &table : tables)
        for (const TraceCase &c : table.cases)
            written &= writeSeed(dir, table.prefix + snakeCase(c.name), c.settings, c.input);
    for (const ListerCase &c : kListerCases)
        written &= writeSeed(dir, "lister_" + snakeCase(c.name), kPlain, c.input);
    for (const Seed &seed : kSeeds) written &= writeSeed(dir, seed.name, seed.settings, seed.file);
    return written ? 0 : 1;
}
