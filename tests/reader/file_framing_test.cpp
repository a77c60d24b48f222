// The file framing beyond its trace cases (tests/support/framing_cases.cpp):
// the missing byte source, and the largest track count.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FramingTest, NoByteSourceFailsBeforeAnyRead) {
    resetReader();
    installRecorder();
    Mf_onHeader = [](int, int, int) { throw ReadFailed{"header hook called"}; };
    EXPECT_EQ(mf_errNoGetc, failureText(mf_readFile));
}

TEST(FramingTest, AllAnnouncedTracksAreRead) {
    const Bytes emptyTrack = mtrk({});
    Bytes input = mthd(1, 65535, 96);
    for (int i = 0; i < 65535; ++i) input.insert(input.end(), emptyTrack.begin(), emptyTrack.end());
    const std::string trace = readTrace(input);
    EXPECT_EQ("off=" + std::to_string(input.size()) + " done\n", trace.substr(trace.rfind("off=")));
}

}  // namespace
