// The benchmark workloads: Standard MIDI Files built from a fixed seed, so
// that every run, on every machine, times the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bench {

using Bytes = std::vector<unsigned char>;

// Format 1, many tracks of channel messages under running status, a few texts.
Bytes denseFile(std::size_t targetBytes);

// Mostly short lyric events (karaoke syllables), some with non-ASCII bytes.
Bytes lyricsFile(std::size_t targetBytes);

// System-exclusive messages of a few KB each, a few split into packets.
Bytes sysexFile(std::size_t targetBytes);

// One track holding a single text event of `textBytes` bytes.
Bytes bigmetaFile(std::size_t textBytes);

// A typical song of about 20 KB: conductor, instrument and lyric tracks.
// `index` picks the seed, so the files of a corpus differ.
Bytes songFile(std::uint32_t index);

// Full-size workloads, in bytes.
inline constexpr std::size_t kDenseBytes = 256u << 20;
inline constexpr std::size_t kLyricsBytes = 64u << 20;
inline constexpr std::size_t kSysexBytes = 64u << 20;
inline constexpr std::size_t kBigmetaBytes = 32u << 20;
inline constexpr std::uint32_t kCorpusFiles = 10000;

}  // namespace bench
