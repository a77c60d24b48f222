// Recording hooks for reader tests: every hook call becomes one trace line
// holding the input offset (bytes handed out so far) and Mf_currentTime,
// and Mf_currentTime64 as well where the two differ.
#pragma once

#include "smf_bytes.h"

#include <functional>
#include <string>

// Thrown by the recording error hook, so that a failed read returns to the test.
struct ReadFailed {
    std::string text;
};

// Empties every hook and zeroes every setting and the caller-visible state,
// so that a test's trace does not depend on the tests run before it.
void resetReader();

// Installs a byte source over `input` that counts the bytes it hands out.
void useInput(const Bytes &input);

// Bytes handed out by the byte source since useInput.
std::size_t bytesRead();

// Installs every recording hook (the error hook throws ReadFailed).
void installRecorder();

// Reads `input` with every recording hook installed and returns the trace,
// closed by "off=N done" or "off=N fail <text>".
std::string readTrace(const Bytes &input, int joinSysex = 0, int skipLeading = 0,
                      int keepRunningStatus = 0);

// Runs `action` (with the recording error hook installed) and returns the
// text of the failure that it ends in, or "" when it returns.
std::string failureText(const std::function<void()> &action);

