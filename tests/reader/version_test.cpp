// The header's version macros against the version string that CMake's
// project() holds, passed in as MF_PROJECT_VERSION.
#include "midi_reader.h"

#include <gtest/gtest.h>

#include <cstdio>

// Callers compare the number in #if: it must be a plain integer expression.
#if !defined(MF_VERSION) || MF_VERSION < 0
#error "MF_VERSION is not a number the preprocessor can compare"
#endif

TEST(VersionTest, TheHeaderCarriesTheProjectVersion) {
    long major = -1, minor = -1, patch = -1;
    ASSERT_EQ(3, std::sscanf(MF_PROJECT_VERSION, "%ld.%ld.%ld", &major, &minor, &patch))
        << MF_PROJECT_VERSION;
    EXPECT_EQ(major, MF_VERSION_MAJOR);
    EXPECT_EQ(minor, MF_VERSION_MINOR);
    EXPECT_EQ(patch, MF_VERSION_PATCH);
    // 1.2.3 is 1002003, so that a later version is always a larger number.
    EXPECT_EQ(major * 1000000 + minor * 1000 + patch, MF_VERSION) << MF_PROJECT_VERSION;
}
