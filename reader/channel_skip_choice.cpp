// Which fill of the skip's tables a read uses: chosen at run time from what
// the processor runs, or named by MF_READER_SKIP for benchmarks and tests.
#include "channel_skip.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Named {
    const char *name;
    mf_SkipFill fill;
};

// Every fill of this build, the widest last; the portable one, which the
// others agree with, is for tests and benchmarks.
constexpr Named kFills[] = {
    {"portable", mf_fillPortable},
#if MF_READER_SIMD && (defined(__x86_64__) || defined(__i386__))
    {"sse2", mf_fillSse2},
    {"avx2", mf_fillAvx2},
#endif
#if MF_READER_SIMD && defined(__aarch64__)
    {"neon", mf_fillNeon},
#endif
};

bool runs(mf_SkipFill fill) {
#if MF_READER_SIMD && (defined(__x86_64__) || defined(__i386__))
    // The processor and the system both: the check includes the system's
    // saving of the wide registers.
    __builtin_cpu_init();
    if (fill == mf_fillAvx2) return __builtin_cpu_supports("avx2");
    if (fill == mf_fillSse2) return __builtin_cpu_supports("sse2");
#endif
    static_cast<void>(fill);
    return true;
}

}  // namespace

mf_SkipFill mf_chooseSkipFill() {
    const char *wanted = std::getenv("MF_READER_SKIP");
    if (wanted != nullptr && *wanted != '\0' && std::strcmp(wanted, "auto") != 0) {
        if (std::strcmp(wanted, "off") == 0) return nullptr;
        for (const Named &named : kFills)
            if (std::strcmp(wanted, named.name) == 0 && runs(named.fill)) return named.fill;
        return mf_fillPortable;
    }
    // The portable fill works a position at a time, and the skip with it is
    // slower than the general path (channel_skip.md): with no vector fill
    // the skip is off.
    mf_SkipFill best = nullptr;
    for (const Named &named : kFills)
        if (named.fill != mf_fillPortable && runs(named.fill)) best = named.fill;
    return best;
}

const char *mf_skipFillName(mf_SkipFill fill) {
    for (const Named &named : kFills)
        if (named.fill == fill) return named.name;
    return "off";
}
