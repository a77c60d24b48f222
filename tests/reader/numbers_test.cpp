// Byte input and numbers: counting, variable-length quantities, fixed widths.
#include "reader_internal.h"
#include "smf_bytes.h"
#include "trace.h"

#include <gtest/gtest.h>

namespace {

class NumbersTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetReader();
        installRecorder();
    }
};

TEST_F(NumbersTest, VarLenWorkedValues) {
    struct Case {
        const char *bytes;
        int32_t value;
    };
    const Case cases[] = {
        {"00", 0},
        {"7f", 127},
        {"81 00", 128},
        {"ff 7f", 16383},
        {"81 80 00", 16384},
        {"ff ff 7f", 2097151},
        {"ff ff ff 7f", 268435455},
        {"8f ff ff ff 7f", -1},        // bit 31 set: reads as negative
        {"90 80 80 80 00", 0},         // bits above bit 31 are dropped
        {"ff ff ff ff ff ff 7f", -1},  // any length is read to its end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const Bytes input = hex(c.bytes);
        useInput(input);
        Mf_bytesLeft = 100;
        EXPECT_EQ(c.value, mf_readVarLen());
        EXPECT_EQ(input.size(), bytesRead());
        EXPECT_EQ(100 - static_cast<int32_t>(input.size()), Mf_bytesLeft);
    }
}

TEST_F(NumbersTest, FixedWidthNumbers) {
    useInput(hex("00 00 00 06  80 00 00 00  ff ff ff ff  ff ff  01 02"));
    EXPECT_EQ(6, mf_read32());
    EXPECT_EQ(INT32_MIN, mf_read32());
    EXPECT_EQ(-1, mf_read32());
    EXPECT_EQ(65535, mf_read16());  // never negative
    EXPECT_EQ(0x0102, mf_read16());
}

TEST_F(NumbersTest, ByteCountFallsBelowZeroButNeverWrapsRound) {
    useInput(hex("01 02 03"));
    Mf_bytesLeft = 1;
    EXPECT_EQ(1, mf_getByte());
    EXPECT_EQ(2, mf_getByte());
    EXPECT_EQ(-1, Mf_bytesLeft);
    Mf_bytesLeft = INT32_MIN;
    EXPECT_EQ(3, mf_getByte());
    EXPECT_EQ(INT32_MIN, Mf_bytesLeft);
}

// Each byte of a quantity, its first four and its long tail alike, stops at
// the lowest value.
TEST_F(NumbersTest, VarLenCountStopsAtTheLowestValue) {
    for (const int32_t above : {0, 2, 4, 6}) {
        SCOPED_TRACE(above);
        useInput(hex("81 80 80 80 80 80 00"));
        Mf_bytesLeft = INT32_MIN + above;
        mf_readVarLen();
        EXPECT_EQ(INT32_MIN, Mf_bytesLeft);
    }
}

TEST_F(NumbersTest, EndOfInputInsideANumberFails) {
    for (const char *bytes : {"", "81", "ff ff ff ff"}) {
        SCOPED_TRACE(bytes);
        useInput(hex(bytes));
        EXPECT_EQ(mf_errPrematureEof, failureText([] { mf_readVarLen(); }));
    }
}

}  // namespace
