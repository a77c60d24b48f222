// The header's version macros against the project's version.
#include "midi_reader.h"

#include <gtest/gtest.h>

#include <string>

// The number must work in the preprocessor, where callers compare it.
#if !(MF_VERSION >= 0 && MF_VERSION == MF_VERSION_MAJOR * 1000000L + MF_VERSION_MINOR * 1000L + MF_VERSION_PATCH)
#error "MF_VERSION does not combine the three parts"
#endif

TEST(VersionTest, TheHeaderCarriesTheProjectVersion) {
    const std::string parts = std::to_string(MF_VERSION_MAJOR) + "." + std::to_string(MF_VERSION_MINOR) +
                              "." + std::to_string(MF_VERSION_PATCH);
    EXPECT_EQ(MF_PROJECT_VERSION, parts);
}
