// Every trace case of the reader (tests/support/*_cases.cpp), one test each:
// the file is read with every recording hook installed, and the whole trace,
// offsets and failure included, must be the one in the table, read through
// Mf_getc and through Mf_getBlock at every block size of kBlockSizes, and
// split into two blocks at every offset.
#include "case_name.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class TraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(TraceTest, Trace) {
    const TraceCase &c = GetParam();
    const int skip = (c.settings & kSkip) != 0;
    std::vector<int> joins{(c.settings & kJoin) != 0};
    if (c.settings & kEitherJoin) joins = {0, 1};
    std::vector<int> keeps{0, 1};
    if (c.settings & kStrict) keeps = {0};
    if (c.settings & kKeep) keeps = {1};
    std::vector<BlockSizes> sources{kPerByte};
    sources.insert(sources.end(), kBlockSizes.begin(), kBlockSizes.end());
    for (std::size_t offset = 1; offset < c.input.size(); ++offset)
        sources.push_back({"split_in_two", {offset, SIZE_MAX}});
    for (const BlockSizes &how : sources)
        for (const int join : joins)
            for (const int keep : keeps)
                EXPECT_EQ(c.trace, readTrace(c.input, join, skip, keep, how))
                    << "read " << how.name << " at " << how.sizes.front() << " with Mf_joinSysex " << join
                    << " and Mf_keepRunningStatus " << keep;
}

INSTANTIATE_TEST_SUITE_P(Framing, TraceTest, ::testing::ValuesIn(kFramingCases),
                         caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(Track, TraceTest, ::testing::ValuesIn(kTrackCases), caseName<TraceCase>);
INSTANTIATE_TEST_SUITE_P(FramedTrack, TraceTest, ::testing::ValuesIn(kFramedTrackCases),
                         caseName<TraceCase>);

}  // namespace
