// The header chunk, chunk tags, and the loop over the announced tracks.
#include "midi_reader.h"
#include "case_name.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Bytes kEmptyTrack = mtrk({});

struct FramingCase {
    const char *name;
    Bytes input;
    int skipLeading;
    std::string trace;
};

class FramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(FramingTest, Trace) {
    const FramingCase &c = GetParam();
    EXPECT_EQ(c.trace, readTrace(c.input, 0, c.skipLeading));
}

Bytes header(uint32_t length, int trackCount, const Bytes &extra = {}) {
    return ascii("MThd") + be32(length) + be16(0) + be16(static_cast<uint16_t>(trackCount)) +
           be16(96) + extra;
}

const FramingCase kFramingCases[] = {
    {"EmptyInput", {}, 0, "off=0 fail EOF while expecting MThd\n"},
    {"EmptyInputSkipping", {}, 1, "off=0 fail EOF while expecting MThd\n"},
    {"NotAHeaderFailsAfterFourBytes", ascii("RIFF....") + smf({{}}), 0,
     "off=4 fail expecting MThd\n"},
    {"LowerCaseTagIsNoTag", ascii("mthd") + be32(6), 0, "off=4 fail expecting MThd\n"},
    {"SkippingFindsTheHeaderLater", ascii("RIFF\x01\x02") + smf({{}}), 1,
     "off=20 t=0 header 1 1 96\n"
     "off=28 t=0 track_start left=0\n"
     "off=28 t=0 track_end left=0\n"
     "off=28 done\n"},
    {"SkippingFindsATagOverlappingAFalseStart", ascii("M") + smf({{}}), 1,
     "off=15 t=0 header 1 1 96\n"
     "off=23 t=0 track_start left=0\n"
     "off=23 t=0 track_end left=0\n"
     "off=23 done\n"},
    {"SkippingToTheEnd", ascii("MThMTh"), 1, "off=6 fail EOF while expecting MThd\n"},
    {"HeaderEndsInsideTheTag", ascii("MTh"), 0, "off=3 fail EOF while expecting MThd\n"},
    {"HeaderEndsInsideTheLength", ascii({"MThd\0\0", 6}), 0, "off=6 fail premature EOF\n"},
    {"HeaderEndsInsideAField", ascii("MThd") + be32(6) + be16(1), 0,
     "off=10 fail premature EOF\n"},
    {"LongHeaderIsDiscardedAfterTheHook", header(10, 1, hex("de ad be ef")) + kEmptyTrack, 0,
     "off=14 t=0 header 0 1 96\n"
     "off=26 t=0 track_start left=0\n"
     "off=26 t=0 track_end left=0\n"
     "off=26 done\n"},
    {"LongHeaderEndsInsideItsExtraBytes", header(10, 1, hex("de")), 0,
     "off=14 t=0 header 0 1 96\n"
     "off=15 fail premature EOF\n"},
    {"ShortHeaderStillReadsItsFields", header(0, 1) + kEmptyTrack, 0,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"NegativeHeaderLengthDiscardsNothing", header(0x80000000u, 1) + kEmptyTrack, 0,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"HeaderLength80000005DiscardsNothing", header(0x80000005u, 1) + kEmptyTrack, 0,
     "off=14 t=0 header 0 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"NoTracksFailsAfterTheHookAndTheDiscard", header(8, 0, hex("00 00")), 0,
     "off=14 t=0 header 0 0 96\n"
     "off=16 fail No tracks!\n"},
    {"DivisionIsThePlainSixteenBitNumber", ascii("MThd") + be32(6) + hex("00 00 00 01 e7 28") +
                                               kEmptyTrack,
     0,
     "off=14 t=0 header 0 1 59176\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
    {"FewerTracksThanAnnounced", mthd(1, 2, 96) + kEmptyTrack, 0,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 fail EOF while expecting MTrk\n"},
    {"InputEndsInsideATrackTag", mthd(1, 2, 96) + kEmptyTrack + ascii("MT"), 0,
     "off=14 t=0 header 1 2 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=24 fail EOF while expecting MTrk\n"},
    {"InputEndsInsideATrackLength", mthd(1, 1, 96) + ascii({"MTrk\0", 5}), 0,
     "off=14 t=0 header 1 1 96\n"
     "off=19 fail premature EOF\n"},
    {"AnotherChunkWhereATrackBelongs", mthd(1, 1, 96) + ascii("XFIH") + be32(0), 0,
     "off=14 t=0 header 1 1 96\n"
     "off=18 fail expecting MTrk\n"},
    {"TrackTagsAreNeverSkippedTo", mthd(1, 1, 96) + ascii("xMTrk") + be32(0), 1,
     "off=14 t=0 header 1 1 96\n"
     "off=18 fail expecting MTrk\n"},
    // Nothing after the last announced track is read: the offset stays at 22.
    {"TracksBeyondTheAnnouncedCountAreNotRead",
     mthd(1, 1, 96) + kEmptyTrack + mtrk(text(0, 1, "unseen")) + ascii("trailing"), 0,
     "off=14 t=0 header 1 1 96\n"
     "off=22 t=0 track_start left=0\n"
     "off=22 t=0 track_end left=0\n"
     "off=22 done\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, FramingTest, ::testing::ValuesIn(kFramingCases), caseName<FramingCase>);

TEST(FramingStandaloneTest, NoByteSourceFailsBeforeAnyRead) {
    resetReader();
    installRecorder();
    Mf_onHeader = [](int, int, int) { throw ReadFailed{"header hook called"}; };
    try {
        mf_readFile();
        ADD_FAILURE() << "read did not fail";
    } catch (const ReadFailed &failure) {
        EXPECT_EQ("mf.h() called without setting Mf_getc", failure.text);
    }
}

TEST(FramingStandaloneTest, AllAnnouncedTracksAreRead) {
    Bytes input = mthd(1, 65535, 96);
    for (int i = 0; i < 65535; ++i) input.insert(input.end(), kEmptyTrack.begin(), kEmptyTrack.end());
    const std::string trace = readTrace(input);
    EXPECT_EQ("off=" + std::to_string(input.size()) + " done\n",
              trace.substr(trace.rfind("off=")));
}

}  // namespace
