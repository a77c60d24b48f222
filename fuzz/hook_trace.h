// One record per hook call, Mf_getc included, as the differential fuzz
// target compares them: which hook, the chunk count and the times that the
// hook could see, its arguments and its data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which hook was called: one value per row of the reader's list, named as
// the hook.
enum class Hook : std::uint8_t {
#define MF_HOOK(name, type) name,
#include "hook_list.h"
#undef MF_HOOK
};

inline const char *hookName(Hook hook) {
    static const char *const kNames[] = {
#define MF_HOOK(name, type) #name,
#include "hook_list.h"
#undef MF_HOOK
    };
    return kNames[static_cast<std::size_t>(hook)];
}

struct HookCall {
    Hook hook;
    std::int32_t bytesLeft;
    std::int32_t currentTime;
    std::int64_t currentTime64;
    std::vector<int> arguments;  // for Mf_getc, the byte it returned
    std::string data;            // event data, or the failure text
    // The bytes consumed when the hook ran, for a read through Mf_getBlock;
    // through Mf_getc the getc calls before it tell.
    std::size_t consumed = 0;

    bool operator==(const HookCall &other) const {
        return hook == other.hook && bytesLeft == other.bytesLeft &&
               currentTime == other.currentTime && currentTime64 == other.currentTime64 &&
               arguments == other.arguments && data == other.data && consumed == other.consumed;
    }
    bool operator!=(const HookCall &other) const { return !(*this == other); }
};

using HookTrace = std::vector<HookCall>;

// Which hooks a read installs; Mf_getc and Mf_onError always.
enum class HookSet : std::uint8_t {
    every,     // every hook
    textOnly,  // Mf_onText alone, as the command installs
};
