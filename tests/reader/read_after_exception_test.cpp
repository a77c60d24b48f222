// A failure that leaves the reader by an exception, thrown from the error
// hook, leaves it ready for the next read.
#include "failure.h"
#include "smf_bytes.h"
#include "trace.h"
#include "trace_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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

}  // namespace
