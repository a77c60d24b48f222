// One record per hook call, Mf_getc included, as the differential fuzz
// target compares them: which hook, the chunk count and the times that the
// hook could see, its arguments and its data.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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

// The most int arguments of a hook (Mf_onSmpteOffset's five).
constexpr std::size_t kMostArguments = 5;

// A call's record is flat, its data kept in the trace's one string: a read
// of a large file makes a record per byte (Mf_getc), and a heap block for
// each would cost more than the read itself.
struct HookCall {
    Hook hook;
    std::uint8_t argumentCount;
    std::int32_t bytesLeft;
    std::int32_t currentTime;
    std::int64_t currentTime64;
    std::array<int, kMostArguments> arguments;  // the first argumentCount; for Mf_getc, the byte it returned
    // The event data, or the failure text: dataLength bytes at dataAt in the
    // trace's data.
    std::size_t dataAt;
    std::size_t dataLength;
    // The bytes consumed when the hook ran, for a read through Mf_getBlock;
    // through Mf_getc the getc calls before it tell.
    std::size_t consumed;
};

class HookTrace {
public:
    void add(Hook hook, std::int32_t bytesLeft, std::int32_t currentTime, std::int64_t currentTime64,
             const int *arguments, std::size_t argumentCount, std::string_view data, std::size_t consumed = 0) {
        HookCall call{hook, static_cast<std::uint8_t>(argumentCount), bytesLeft, currentTime, currentTime64, {},
                      data_.size(), data.size(), consumed};
        std::copy(arguments, arguments + argumentCount, call.arguments.begin());
        data_.append(data);
        calls_.push_back(call);
    }
    // A call of another trace, with its data.
    void add(const HookCall &call, std::string_view data) {
        calls_.push_back(call);
        calls_.back().dataAt = data_.size();
        data_.append(data);
    }
    void clear() {
        calls_.clear();
        data_.clear();
    }
    void reserve(std::size_t calls) { calls_.reserve(calls); }

    std::size_t size() const { return calls_.size(); }
    const HookCall &operator[](std::size_t index) const { return calls_[index]; }
    HookCall &back() { return calls_.back(); }
    std::vector<HookCall>::const_iterator begin() const { return calls_.begin(); }
    std::vector<HookCall>::const_iterator end() const { return calls_.end(); }
    std::string_view data(const HookCall &call) const {
        return std::string_view(data_).substr(call.dataAt, call.dataLength);
    }

    // Whether call `index` of this trace and of `other` are the same.
    bool same(std::size_t index, const HookTrace &other) const {
        const HookCall &a = calls_[index];
        const HookCall &b = other.calls_[index];
        return a.hook == b.hook && a.bytesLeft == b.bytesLeft && a.currentTime == b.currentTime &&
               a.currentTime64 == b.currentTime64 && a.argumentCount == b.argumentCount &&
               std::equal(a.arguments.begin(), a.arguments.begin() + a.argumentCount, b.arguments.begin()) &&
               a.consumed == b.consumed && data(a) == other.data(b);
    }
    bool operator==(const HookTrace &other) const {
        if (size() != other.size()) return false;
        for (std::size_t i = 0; i < size(); ++i)
            if (!same(i, other)) return false;
        return true;
    }
    bool operator!=(const HookTrace &other) const { return !(*this == other); }

private:
    std::vector<HookCall> calls_;
    std::string data_;
};

// Which hooks a read installs; Mf_getc and Mf_onError always.
enum class HookSet : std::uint8_t {
    every,     // every hook
    textOnly,  // Mf_onText alone, as the command installs
};
