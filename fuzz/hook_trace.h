// One record per hook call, Mf_getc included, as the differential fuzz
// target compares them: which hook, the chunk count and the times that the
// hook could see, its arguments and its data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class Hook : std::uint8_t {
    getc,
    error,
    header,
    trackStart,
    trackEnd,
    noteOff,
    noteOn,
    keyPressure,
    controller,
    program,
    channelPressure,
    pitchBend,
    sysex,
    escape,
    sequenceNumber,
    text,
    endOfTrack,
    tempo,
    smpteOffset,
    timeSignature,
    keySignature,
    sequencerSpecific,
    otherMeta,
};

struct HookCall {
    Hook hook;
    std::int32_t bytesLeft;
    std::int32_t currentTime;
    std::int64_t currentTime64;
    std::vector<int> arguments;  // for Mf_getc, the byte it returned
    std::string data;            // event data, or the failure text

    bool operator==(const HookCall &other) const {
        return hook == other.hook && bytesLeft == other.bytesLeft &&
               currentTime == other.currentTime && currentTime64 == other.currentTime64 &&
               arguments == other.arguments &&
               data == other.data;
    }
    bool operator!=(const HookCall &other) const { return !(*this == other); }
};

using HookTrace = std::vector<HookCall>;

// Which hooks a read installs; Mf_getc and Mf_onError always.
enum class HookSet : std::uint8_t {
    every,     // every hook
    textOnly,  // Mf_onText alone, as the command installs
};
