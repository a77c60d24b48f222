// The public header compiles as C (c_api.c), and a C program can drive a read.
#include "smf_bytes.h"

#include <gtest/gtest.h>

extern "C" int c_api_read(const unsigned char *bytes, int size);

namespace {

TEST(CApiTest, ACProgramReadsTextEvents) {
    const Bytes file = smf({text(0, 3, "Piano") + text(10, 5, "La")});
    EXPECT_EQ(2, c_api_read(file.data(), static_cast<int>(file.size())));
}

}  // namespace
