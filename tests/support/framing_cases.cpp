// The file framing's cases: the header chunk, the chunk tags, and the loop
// over the announced tracks. Run by tests/reader/trace_cases_test.cpp.
#include "failure.h"
#include "trace_case.h"

namespace {

// Builds a table of short byte strings, each paired with a reading mode and the exact trace or
// failure that reading it must give. Offsets in the traces count the bytes consumed, so a row
// checks where reading stopped as well as what was reported. Rows are assembled from shared byte
// helpers, and those needing a header whose length field disagrees with its contents use the local
// builder. The empty track is eight bytes, a tag and a zero length, which takes the offset from 14
// to 22. It must stay defined above the table, because initialisation within a file runs top to
// bottom.
const Bytes kEmptyTrack = mtrk({});

// A header chunk of any length, format 0 and division 96, with `extra` behind
// its three fields.
Bytes header(uint32_t length, int trackCount, const Bytes &extra = {}) {
    // The length is written exactly as given and never derived from `extra`, so a row can make the
    // two disagree. The fixed part is 4 + 4 + 2 + 2 + 2 = 14 bytes, which is why the header hook
    // shows off=14. An honest length is 6 plus the size of `extra`: 10 goes with four extra bytes,
    // and with only one the input ends at 15.
    return ascii("MThd") + be32(length) + be16(0) + be16(static_cast<uint16_t>(trackCount)) +
           be16(96) + extra;
}

}  // namespace

// A const at namespace scope is visible to other files only if an extern declaration comes before
// it, so this stays outside the unnamed namespace. Lengths with the top bit set count as negative:
// taking 6 from 0x80000005 in 32 bits would wrap to 2147483647, yet the row expects nothing
// discarded. Literals holding zero bytes carry an explicit size, since a plain C string would end
// at the first zero. Skipping applies to the header tag alone; a wrong track tag fails after its
// four bytes, at 18, in either mode.
const std::vector<TraceCase> kFramingCases = {
    {"EmptyInput", {}, kPlain, failsAt(0, tagFailure(mf_errEofTagPrefix, "MThd"))},
    {"EmptyInputSkipping", {}, kSkip, failsAt(0, tagFailure(mf_errEofTagPrefix, "MThd"))},
    {"NotAHeaderFailsAfterFourBytes", ascii("RIFF....") + smf({{}}), kPlain,
     failsAt(4, tagFailure(mf_errTagPrefix, "MThd"))},
    {"LowerCaseTagIsNoTag", ascii("mthd") + be32(6), kPlain,
     failsAt(4, tagFailure(mf_errTagPrefix, "MThd"))},
    {"SkippingFindsTheHeaderLater", ascii("RIFF\x01\x02") + smf({{}}), kSkip,
     "off=20 t=0 header 1 1 96\n"
     "off=28 t=0 track_start left=0\n"
     "off=28 t=0 track_end left=0\n"
     "off=28 done\n"},
    {"SkippingFindsATagOverlappingAFalseStart", ascii("M") + smf({{}}), kSkip,
     "off=15 t=0 header 1 1 96\n"
     "off=23 t=0 track_start left=0\n"
     "off=23 t=0 track_end left=0\n"
     "off=23 done\n"},
    {"SkippingToTheEnd", ascii("MThMTh"), kSkip,
     failsAt(6, tagFailure(mf_errEofTagPrefix, "MThd"))},
    {"HeaderEndsInsideTheTag", ascii("MTh"), kPlain,
     failsAt(3, tagFailure(mf_errEofTagPrefix, "MThd"))},
    {"HeaderEndsInsideTheLength", ascii({"MThd\0\0", 6}), kPlain, failsAt(6, mf_errPrematureEof)},
    {"HeaderEndsInsideAField", ascii("MThd") + be32(6) + be16(1), kPlain,
     failsAt(10, mf_errPrematureEof)},
    {"LongHeaderIsDiscardedAfterTheHook", header(10, 1, hex("de ad be ef")) + kEmptyTrack, kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=26 t=0 track_start left=0\n"
     "off=26 t=0 track_end left=0\n"
     "off=26 done\n"},
    {"LongHeaderEndsInsideItsExtraBytes", header(10, 1, hex("de")), kPlain,
     "off=14 t=0 header 0 1 96\n"
     + failsAt(15, mf_errPrematureEof)},
    {"ShortHeaderStillReadsItsFields", header(0, 1) + kEmptyTrack, kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"NegativeHeaderLengthDiscardsNothing", header(0x80000000u, 1) + kEmptyTrack, kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"HeaderLength80000005DiscardsNothing", header(0x80000005u, 1) + kEmptyTrack, kPlain,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"NoTracksFailsAfterTheHookAndTheDiscard", header(8, 0, hex("00 00")), kPlain,
     "off=14 t=0 header 0 0 96\n"
     + failsAt(16, mf_errNoTracks)},
    {"DivisionIsThePlainSixteenBitNumber",
     ascii("MThd") + be32(6) + hex("00 00 00 01 e7 28") + kEmptyTrack, kPlain,
     "off=14 t=0 header 0 1 59176\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"FewerTracksThanAnnounced", mthd(1, 2, 96) + kEmptyTrack, kPlain,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     + failsAt(22, tagFailure(mf_errEofTagPrefix, "MTrk"))},
    {"InputEndsInsideATrackTag", mthd(1, 2, 96) + kEmptyTrack + ascii("MT"), kPlain,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     + failsAt(24, tagFailure(mf_errEofTagPrefix, "MTrk"))},
    {"InputEndsInsideATrackLength", mthd(1, 1, 96) + ascii({"MTrk\0", 5}), kPlain,
     "off=14 t=0 header 1 1 96\n"
     + failsAt(19, mf_errPrematureEof)},
    {"AnotherChunkWhereATrackBelongs", mthd(1, 1, 96) + ascii("XFIH") + be32(0), kPlain,
     "off=14 t=0 header 1 1 96\n"
     + failsAt(18, tagFailure(mf_errTagPrefix, "MTrk"))},
    {"TrackTagsAreNeverSkippedTo", mthd(1, 1, 96) + ascii("xMTrk") + be32(0), kSkip,
     "off=14 t=0 header 1 1 96\n"
     + failsAt(18, tagFailure(mf_errTagPrefix, "MTrk"))},
    // Nothing after the last announced track is read: the offset stays at 22.
    {"TracksBeyondTheAnnouncedCountAreNotRead",
     mthd(1, 1, 96) + kEmptyTrack + mtrk(text(0, 1, "unseen")) + ascii("trailing"), kPlain,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
};
