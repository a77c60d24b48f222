// The list of hooks (reader/hook_list.h) and the tests' reset, which is
// expanded from it: after a reset, no hook, setting or state is left from
// the test before.
#include "midi_reader.h"
#include "trace.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// A function of the hook's type that does nothing.
template <class Result, class... Arguments>
Result ignore(Arguments...) {
    if constexpr (!std::is_void_v<Result>) return Result{};
}
template <class Result, class... Arguments>
void fill(Result (*&hook)(Arguments...)) {
    hook = ignore<Result, Arguments...>;
}

TEST(HookListTest, AResetEmptiesEveryHookAndZeroesTheSettingsAndState) {
#define MF_HOOK(name, type) fill(name);
#include "hook_list.h"
#undef MF_HOOK
    Mf_skipLeading = Mf_joinSysex = Mf_keepRunningStatus = 1;
    Mf_bytesLeft = Mf_currentTime = 7;
    Mf_currentTime64 = 7;
    Mf_blockUnread = 7;
    resetReader();
#define MF_HOOK(name, type) EXPECT_EQ(nullptr, name) << #name;
#include "hook_list.h"
#undef MF_HOOK
    EXPECT_EQ(0, Mf_skipLeading + Mf_joinSysex + Mf_keepRunningStatus);
    EXPECT_EQ(0, Mf_bytesLeft);
    EXPECT_EQ(0, Mf_currentTime);
    EXPECT_EQ(0, Mf_currentTime64);
    EXPECT_EQ(0u, Mf_blockUnread);
}

}  // namespace
