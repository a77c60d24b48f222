// What a scan is asked for: the records' form, the types listed, the
// character set and the reading of running status.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scan {

struct ScanSettings {
    enum class Format { Tsv, Json, Lyrics, Lrc };
    Format format = Format::Tsv;
    bool lrcWords = false;  // --lrc=words: each syllable's time too
    bool hex = false;
    bool header = false;
    bool summary = false;  // one record per input instead of its events
    std::array<bool, 16> types{};  // by meta type; index 0 unused
    // --track: the tracks whose texts count, by index from 0; empty: all.
    // With --lyrics and --lrc, the tracks that are sung.
    std::vector<bool> tracks;
    bool trackChosen(std::uint32_t track) const { return tracks.empty() || (track < tracks.size() && tracks[track]); }
    std::string encoding = "auto";
    // With "auto": the sets it prefers, from `-e auto:SET,SET...`.
    std::vector<std::string> preferred;
    // Running status ends at meta-events and sysex, as the reader's default
    // has it; otherwise it goes on across them, as players read files.
    bool strict = false;
    // A file's records wait for its end, where a later tempo event may still
    // change their times; once its texts held pass this many bytes, the
    // scan looks whether any tempo event is left to read (a file read from
    // memory or a regular file), and if none is, writes them and the rest as
    // they are read. Its memory then stays bounded. (0: look at the first
    // text; SIZE_MAX: never.)
    std::size_t streamAfter = std::size_t{1} << 16;
};

}  // namespace scan
