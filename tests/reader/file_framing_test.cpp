// The file framing beyond its trace cases (tests/support/framing_cases.cpp):
// the missing byte source, and the largest track count.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A read's time starts at 0, whatever the read before it left: at the header
// hook and at a failure in the header, through Mf_getc and in blocks.
TEST(FramingTest, TheTimeAtTheHeaderIsNotTheLastReadsTime) {
    struct Seen {
        int64_t time = -1;
        int64_t time64 = -1;
    };
    static Seen atHeader;
    static Seen atError;
    // A last time whose two values both differ from 0: 2^32 + 5 ticks.
    const Bytes longTrack = smf({hex("87 ff ff ff 7f 90 3c 40 87 ff ff ff 7f 80 3c 40 07 90 3e 40")});
    const Bytes second[] = {smf({text(0, 1, "a")}), ascii("MThd") + be32(6) + hex("00")};
    for (const BlockSizes &how : {kPerByte, kBlockSizes.front(), kBlockSizes.back()}) {
        for (const Bytes &next : second) {
            SCOPED_TRACE(std::string(how.name) + (next.size() < 14 ? ", header cut short" : ", whole"));
            resetReader();
            useInput(longTrack, how);
            EXPECT_EQ("", failureText(mf_readFile));
            ASSERT_EQ(int64_t{0x100000005}, Mf_currentTime64);
            atHeader = atError = Seen{};
            useInput(next, how);
            Mf_onHeader = [](int, int, int) { atHeader = {Mf_currentTime, Mf_currentTime64}; };
            failureText([] {
                Mf_onError = [](const char *text) {
                    atError = {Mf_currentTime, Mf_currentTime64};
                    throw ReadFailed{text};
                };
                mf_readFile();
            });
            const Seen &seen = next.size() < 14 ? atError : atHeader;
            EXPECT_EQ(0, seen.time);
            EXPECT_EQ(0, seen.time64);
        }
    }
}

}  // namespace
