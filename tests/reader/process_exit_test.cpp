// The real failure path ends the process with status 1, after offering its
// message to the error hook.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Runs in the death test's child process. It installs no error hook, and exits with status 0 and
// "returned" on stderr if the read comes back, so a return cannot pass for a failure.
void readWithoutErrorHook(const Bytes &input) {
    resetReader();
    useInput(input);
    mf_readFile();
    std::fprintf(stderr, "returned");
    std::exit(0);
}

TEST(ProcessExitDeathTest, MalformedInputEndsTheProcessWithStatusOneAndNoMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readWithoutErrorHook({}), ::testing::ExitedWithCode(1), "^$");
    // After the delta time 00, 3c is below 0x80 and so a data byte, with no earlier status to run
    // on.
    EXPECT_EXIT(readWithoutErrorHook(smf({hex("00 3c")})), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(readWithoutErrorHook(mthd(0, 0, 96)), ::testing::ExitedWithCode(1), "^$");
}

TEST(ProcessExitDeathTest, TheMessageIsOfferedToTheErrorHookFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This hook returns instead of throwing, so status 1 must come from the reader itself.
    EXPECT_EXIT(
        {
            resetReader();
            Mf_onError = [](const char *text) { std::fprintf(stderr, "[%s]", text); };
            useInput(smf({hex("00 f3")}));
            mf_readFile();
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "^\\[unexpected byte: 0xf3\\]$");
}

TEST(ProcessExitDeathTest, AGoodReadReturns) {
    EXPECT_EXIT(readWithoutErrorHook(smf({text(0, 3, "x")})), ::testing::ExitedWithCode(0),
                "^returned$");
}

}  // namespace
