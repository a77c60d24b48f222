// Writes the fuzzers' seed corpus: the test suite's kinds of fixture, built
// with the same builders, as files. Usage: make_seeds DIR, which fills
// DIR/read_file (a settings byte, then the file: bit 0 skips bytes ahead of
// the header, bit 1 joins sysex packets) and DIR/print_text (the file alone).
// The corpus under fuzz/corpus is this program's output, plus the regression
// cases of fuzzing findings, which stand in the table below as well.
#include "smf_bytes.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr unsigned char kPlain = 0x00;
constexpr unsigned char kSkip = 0x01;
constexpr unsigned char kJoin = 0x02;

struct Seed {
    const char *name;
    unsigned char settings;  // for read_file
    Bytes file;
};

Bytes repeated(std::size_t count, unsigned char byte) { return Bytes(count, byte); }

const Bytes kEveryChannelMessage =
    hex("00 80 3c 40  00 91 3c 7f  00 a2 3c 10  00 b3 07 64  00 c4 05  00 d5 30  00 e6 00 40");
const Bytes kEveryMetaLayout =
    hex("00 ff 00 02 00 03  00 ff 51 03 07 a1 20  00 ff 54 05 01 02 03 04 05"
        "  00 ff 58 04 04 02 18 08  00 ff 59 02 ff 01  00 ff 7f 03 00 00 41  00 ff 20 01 00");

const Seed kSeeds[] = {
    // Whole files.
    {"name_and_lyric", kPlain,
     smf({meta(0, 0x03, hex("50 69 61 6e 6f")) + meta(0, 0x05, hex("4c 61 0a"))})},
    {"notes_running_status", kPlain, smf({hex("00 90 3c 40  10 3c 00  00 c5 07  00 08") + endOfTrack()})},
    {"every_channel_message", kPlain, smf({kEveryChannelMessage + endOfTrack()})},
    {"every_meta_layout", kPlain, smf({kEveryMetaLayout + endOfTrack()})},
    {"all_text_types", kPlain,
     smf({text(0, 0x01, "one") + text(0, 0x0F, "fifteen") + text(0, 0x10, "not a text") +
          meta(0, 0x01, hex("00 09 0a 0d 1b 7f 80 ff 20 7e")) + meta(0, 0x06, {})})},
    {"three_tracks", kPlain,
     smf({text(0, 3, "first"), text(0, 3, "second") + text(5, 6, "mark"), hex("00 c0 01") + endOfTrack()})},
    {"crlf_and_eof_bytes", kPlain,
     smf({hex("8d 0a 90 0d 0a  1a 0d 1a") + meta(0x1A, 0x05, hex("0d 0a 1a 41")) + text(0x0D, 0x05, "end")})},
    {"time_wraps", kPlain, smf({hex("87 ff ff ff 7f 90 3c 40  01 3c 40")})},
    {"end_of_track_mid_chunk", kPlain, smf({hex("00 ff 2f 00  05 90 3c 40")})},
    {"text_longer_than_128", kPlain, smf({meta(0, 0x01, repeated(300, 'x')) + text(0, 5, "after")})},
    {"tracks_beyond_the_count", kPlain,
     mthd(0, 1, 96) + mtrk(text(0, 3, "listed")) + mtrk(text(0, 3, "unlisted")) + ascii("trailing")},
    {"long_header", kPlain,
     ascii("MThd") + be32(10) + be16(0) + be16(1) + be16(0xE728) + hex("de ad be ef") + mtrk({})},
    {"short_header", kPlain, ascii("MThd") + be32(0) + be16(0) + be16(1) + be16(96) + mtrk({})},
    {"event_past_the_chunk_end", kPlain, mthd(1, 2, 96) + mtrk(3, text(0, 1, "hello")) + mtrk(hex("00 c0 01"))},
    {"empty_and_negative_chunks", kPlain,
     mthd(1, 2, 96) + mtrk(0, {}) + mtrk(0x80000000u, {})},

    // System exclusive and escapes, in both settings.
    {"complete_sysex", kPlain, smf({hex("00 f0 05 7e 7f 09 01 f7")})},
    {"sysex_joined", kJoin, smf({hex("00 f0 03 43 12 00  00 f7 02 07 f7")})},
    {"sysex_not_joined", kPlain, smf({hex("00 f0 03 43 12 00  00 f7 02 07 f7")})},
    {"sysex_joined_over_packets", kJoin, smf({hex("00 f0 01 01  10 f7 01 02  20 f7 02 03 f7")})},
    {"empty_packets_joined", kJoin, smf({hex("00 f0 00  00 f7 00")})},
    {"waiting_sysex_dropped", kJoin,
     mthd(1, 2, 96) + mtrk(hex("00 f0 01 43")) + mtrk(hex("07 c0 01"))},
    {"escape_packet", kPlain, smf({hex("00 f7 02 f8 fa")})},
    {"big_sysex_joined", kJoin,
     smf({hex("00 f0") + varlen(200) + repeated(200, 0x11) + hex("00 f7") + varlen(150) +
          repeated(149, 0x22) + hex("f7")})},

    // Leading bytes and tags.
    {"skip_to_the_header", kSkip, ascii("RIFF\x01\x02") + smf({text(0, 3, "found")})},
    {"skip_over_a_false_start", kSkip | kJoin, ascii("MThM") + smf({{}})},
    {"lower_case_tag", kSkip, ascii("mthd") + be32(6)},

    // Malformed input: each ends the read in a different place.
    {"empty", kPlain, {}},
    {"not_a_header", kPlain, ascii("RIFF\x10\0\0\0RMIDdata")},
    {"no_tracks", kPlain, ascii("MThd") + be32(8) + be16(0) + be16(0) + be16(96) + hex("00 00")},
    {"fewer_tracks_than_announced", kPlain, mthd(1, 2, 96) + mtrk({}) + ascii("MT")},
    {"another_chunk_type", kPlain, mthd(1, 1, 96) + ascii("XFIH") + be32(0)},
    {"ends_inside_a_track_length", kPlain, mthd(1, 1, 96) + ascii({"MTrk\0", 5})},
    {"ends_inside_an_event", kPlain, mthd(1, 1, 96) + mtrk(10, hex("00 90 3c"))},
    {"ends_inside_a_varlen", kPlain, mthd(1, 1, 96) + mtrk(10, hex("00 ff 01 ff ff"))},
    {"ends_inside_meta_data", kPlain, mthd(1, 1, 96) + mtrk(10, hex("00 ff 01 05 41 42"))},
    {"data_byte_after_a_meta", kPlain, smf({text(0, 3, "kept") + hex("00 ff 01 00  00 0a")})},
    {"system_byte", kPlain, smf({text(0, 3, "kept") + hex("00 f3 01")})},
    {"first_event_without_status", kPlain, smf({hex("00 3c 40")})},
    {"running_status_across_tracks", kPlain,
     mthd(1, 2, 96) + mtrk(hex("00 90 3c 40")) + mtrk(hex("00 3c 00"))},
    {"continuation_missing", kJoin, smf({hex("00 90 3c 40  00 f0 01 43  00 3c 40")})},
    {"negative_meta_length", kPlain, smf({hex("00 ff 01 8f ff ff ff 7f")})},
    {"huge_meta_length", kPlain, smf({hex("00 ff 01 87 ff ff ff 7f 41 42 43")})},
    {"many_tracks_announced", kPlain, mthd(1, 65535, 96) + mtrk({}) + mtrk(text(0, 1, "two"))},

    // Lengths at the ends of their range, once collected wrongly: the longest
    // length behind a chunk that is nearly used up, and the most negative one
    // in the longest chunk.
    {"longest_length_past_the_chunk", kPlain,
     mthd(1, 1, 96) + mtrk(1, hex("00 ff 01 87 ff ff ff 7f") + ascii("abc"))},
    {"most_negative_length_in_the_longest_chunk", kPlain,
     mthd(1, 1, 96) + mtrk(0x7FFFFFFF, hex("00 f0 88 80 80 80 00") + text(0, 3, "next"))},
    // Found by the fuzzer (minimised): a meta-event of type 0xFF whose 8-byte
    // length runs past a chunk of 8 bytes was handed over with no data.
    {"finding_meta_length_past_a_short_chunk", kPlain,
     mthd(1, 1, 96) + mtrk(8, hex("00 ff ff  ff ff ff f7 ff ff ff 7e"))},
};

bool writeFile(const std::string &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const Seed &seed : kSeeds) {
        const Bytes settings{seed.settings};
        if (!writeFile(dir + "/read_file/" + seed.name, settings + seed.file) ||
            !writeFile(dir + "/print_text/" + seed.name, seed.file)) {
            std::fprintf(stderr, "%s: cannot write %s/*/%s\n", argv[0], dir.c_str(), seed.name);
            return 1;
        }
    }
    return 0;
}
