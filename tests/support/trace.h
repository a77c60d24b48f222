// Recording hooks for reader tests: every hook call becomes one trace line
// holding the input offset (bytes consumed so far) and Mf_currentTime,
// and Mf_currentTime64 as well where the two differ.
#pragma once

#include "smf_bytes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Thrown by the recording error hook, so that a failed read returns to the test.
struct ReadFailed {
    std::string text;
};

// Empties every hook and zeroes every setting and the caller-visible state,
// so that a test's trace does not depend on the tests run before it.
void resetReader();

// How the recording source hands out its input: through Mf_getc, one byte
// per call (no sizes), or through Mf_getBlock in blocks of the sizes given,
// taken in turn and then again from the first (a size past the input's end:
// the rest of it at once). Each block is a heap block of its own, freed at
// the next call, so that a read past its end or after the next call shows
// under AddressSanitizer.
struct BlockSizes {
    const char *name;
    std::vector<std::size_t> sizes;
};

// The per-byte source, and the block sizes that the case tables are read at
// besides: single bytes, blocks that split every event somewhere, and the
// whole input at once.
extern const BlockSizes kPerByte;
extern const std::vector<BlockSizes> kBlockSizes;

// Installs a byte source over `input` as `how` says, and counts the bytes
// consumed.
void useInput(const Bytes &input, const BlockSizes &how = kPerByte);

// Bytes that the reader consumed since useInput: for a block source, those
// handed out less Mf_blockUnread, which holds while a hook runs and once
// the read is over.
std::size_t bytesRead();

// How many times the block source was called since useInput.
std::size_t blocksHandedOut();

// Installs every recording hook (the error hook throws ReadFailed).
void installRecorder();

// Names the path of the reader's skip of channel runs for the reads that
// follow, as the environment variable MF_READER_SKIP does ("" for the
// widest that runs); and every path of this build that this processor
// runs: "off", then each fill.
void useSkipPath(const std::string &name);
const std::vector<std::string> &skipPaths();

// Empties the channel hooks (note off and on, key pressure, controller,
// program, channel pressure, pitch bend), as a reader of texts leaves them.
void emptyChannelHooks();

// Which channel hooks a read installs: every one, none (as a reader of
// texts), or none until the first text, whose hook installs them all.
enum class Channels { every, none, fromText };

// Installs the recording channel hooks.
void installChannelRecorder();

// Reads `input` with every recording hook installed (or the channel hooks
// as `channels` says) and returns the trace, closed by "off=N done" or
// "off=N fail <text>".
std::string readTrace(const Bytes &input, int joinSysex = 0, int skipLeading = 0,
                      int keepRunningStatus = 0, const BlockSizes &how = kPerByte,
                      Channels channels = Channels::every);

// Runs `action` (with the recording error hook installed) and returns the
// text of the failure that it ends in, or "" when it returns.
std::string failureText(const std::function<void()> &action);

