// Every trace case of the reader (tests/support/*_cases.cpp), one test each:
// the file is read with every recording hook installed, and the whole trace,
// offsets and failure included, must be the one in the table.
#include "case_name.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

namespace {

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, Trace) {
    const TraceCase &c = GetParam();
    const int skip = (c.settings & kSkip) != 0;
    if (c.settings & kEitherJoin) {
        EXPECT_EQ(c.trace, readTrace(c.input, 0, skip)) << "with Mf_joinSysex 0";
        EXPECT_EQ(c.trace, readTrace(c.input, 1, skip)) << "with Mf_joinSysex 1";
    } else {
        EXPECT_EQ(c.trace, readTrace(c.input, (c.settings & kJoin) != 0, skip));
    }
}

INSTANTIATE_TEST_SUITE_P(Framing, TraceTest, ::testing::ValuesIn(kFramingCases),
                         caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(Track, TraceTest, ::testing::ValuesIn(kTrackCases), caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(FramedTrack, TraceTest, ::testing::ValuesIn(kFramedTrackCases),
                         caseName<TraceCase>);

}  // namespace
