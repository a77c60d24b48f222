// The real failure path ends the process with status 1; a failure that
// leaves by an exception leaves the reader ready for the next read.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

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
    EXPECT_EXIT(readWithoutErrorHook(smf({hex("00 3c")})), ::testing::ExitedWithCode(1), "^$");
    EXPECT_EXIT(readWithoutErrorHook(mthd(0, 0, 96)), ::testing::ExitedWithCode(1), "^$");
}

TEST(ProcessExitDeathTest, TheMessageIsOfferedToTheErrorHookFirst) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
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

// A failure thrown from the error hook while a joined sysex is being
// collected, in the middle of a large packet, does not disturb the next read.
TEST(ExceptionTest, AReadAfterAFailedOneIsCorrect) {
    const Bytes failing = smf({hex("00 f0 01 43  00 f7") + varlen(1000) + Bytes(500, 'x')});
    EXPECT_EQ("off=14 t=0 header 1 1 96\n"
              "off=22 t=0 track_start left=508\n" +
                  failsAt(530, mf_errPrematureEof),
              readTrace(failing, 1));
    const Bytes good = smf({text(0, 3, "Piano") + hex("00 f0 01 f7")});
    EXPECT_EQ("off=14 t=0 header 1 1 96\n"
              "off=22 t=0 track_start left=13\n"
              "off=31 t=0 text 3 5 \"Piano\"\n"
              "off=35 t=0 sysex 2 f0 f7\n"
              "off=35 t=0 track_end left=0\n"
              "off=35 done\n",
              readTrace(good, 1));
}

extern "C" int c_api_read(const unsigned char *bytes, int size);

// The public header compiles as C, and a C program can drive a read.
TEST(CApiTest, ACProgramReadsTextEvents) {
    const Bytes file = smf({text(0, 3, "Piano") + text(10, 5, "La")});
    EXPECT_EQ(2, c_api_read(file.data(), static_cast<int>(file.size())));
}

}  // namespace
