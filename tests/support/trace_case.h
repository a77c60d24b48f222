// A reader test case: a file, the settings to read it with, and the whole
// trace that the read must give (see trace.h). The reader tests run the
// tables of cases below, and fuzz/make_seeds.cpp writes the same inputs out
// as the fuzz targets' seeds, so that each fixture is written once.
#pragma once

#include "smf_bytes.h"

#include <cstddef>
#include <string>
#include <vector>

// Settings bits, laid out as in the first byte of a read_file fuzz seed
// (kEitherJoin and kStrict are no seed bits). A case that names neither
// kKeep nor kStrict gives its trace with Mf_keepRunningStatus 0 and 1.
inline constexpr int kPlain = 0;
inline constexpr int kSkip = 1;        // Mf_skipLeading
inline constexpr int kJoin = 2;        // Mf_joinSysex
inline constexpr int kEitherJoin = 4;  // the same trace with Mf_joinSysex 0 and 1
inline constexpr int kStrict = 8;      // Mf_keepRunningStatus 0 only
inline constexpr int kKeep = 16;       // Mf_keepRunningStatus 1 only
inline constexpr int kSeedSettings = kSkip | kJoin | kKeep;

struct TraceCase {
    const char *name;
    Bytes input;
    int settings;
    std::string trace;
};

// The last line of the trace of a read that fails after `offset` bytes.
std::string failsAt(std::size_t offset, const std::string &text);
// The failure texts that name a tag or a byte.
std::string tagFailure(const char *prefix, const char *tag);
std::string badByteFailure(int byte);

// The file framing: the header chunk, the chunk tags, the announced tracks.
extern const std::vector<TraceCase> kFramingCases;
// Track events, in a single track chunk of their own length.
extern const std::vector<TraceCase> kTrackCases;
// Track events that need chunks of other lengths, or more than one chunk.
extern const std::vector<TraceCase> kFramedTrackCases;
