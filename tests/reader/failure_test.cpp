// The failure texts are fixed: callers match them, so each is pinned here
// once, letter for letter (the other tests build theirs from the constants).
#include "failure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FailureTest, TheTextsAreTheFixedOnes) {
    struct Case {
        std::string text;
        const char *expected;
    };
    const Case cases[] = {
        {mf_errNoGetc, "mf.h() called without setting Mf_getc"},
        {mf_errNoTracks, "No tracks!"},
        {mf_tagFailureText(mf_errEofTagPrefix, "MThd").chars, "EOF while expecting MThd"},
        {mf_tagFailureText(mf_errEofTagPrefix, "MTrk").chars, "EOF while expecting MTrk"},
        {mf_tagFailureText(mf_errTagPrefix, "MThd").chars, "expecting MThd"},
        {mf_tagFailureText(mf_errTagPrefix, "MTrk").chars, "expecting MTrk"},
        {mf_errPrematureEof, "premature EOF"},
        {mf_errNoContinuation, "didn't find expected continuation of a sysex"},
        {mf_errRunningStatus, "unexpected running status"},
        {mf_badByteText(0x0a).chars, "unexpected byte: 0x0a"},
        {mf_badByteText(0xf3).chars, "unexpected byte: 0xf3"},
        {mf_badByteText(-1).chars, "unexpected byte: 0xff"},  // only the low 8 bits
        {mf_errOutOfMemory, "out of memory"},
    };
    for (const Case &c : cases) EXPECT_EQ(c.expected, c.text);
}

}  // namespace
