// A plain reading of a Standard MIDI File by the reader's rules, one byte at
// a time and with no speed tricks, so that it is easy to check by eye. The
// differential fuzz target holds the reader to it, hook call for hook call.
#pragma once

#include "hook_trace.h"

#include <cstddef>
#include <cstdint>

struct ReferenceInput {
    const std::uint8_t *bytes;
    std::size_t size;
    bool skipLeading;
    bool joinSysex;
    bool keepRunningStatus;
    HookSet hooks;
    // The chunk count and the times as the read finds them: the read sets
    // the times to 0 at its start, and leaves the count until the header
    // sets it.
    std::int32_t bytesLeft;
    std::int32_t currentTime;
    std::int64_t currentTime64;
};

// Reads `input` and returns every hook call that the reader must make, in
// order; a failed read ends with its Mf_onError call.
HookTrace referenceRead(const ReferenceInput &input);
