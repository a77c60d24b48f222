// Builders for Standard MIDI File bytes in tests: annotated hex, numbers,
// and chunks whose lengths are filled in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Hex digits in pairs; white space is ignored and '#' starts a comment that
// runs to the end of the line: hex("4d 54 68 64  # MThd").
Bytes hex(std::string_view text);

// The bytes of a string, as they stand, and back: a file's contents as the
// scratch-file writers take them.
Bytes ascii(std::string_view text);
std::string str(const Bytes &bytes);

Bytes operator+(Bytes a, const Bytes &b);

Bytes be32(uint32_t value);
Bytes be16(uint16_t value);
Bytes varlen(uint32_t value);

// A header chunk of length 6.
Bytes mthd(int format, int trackCount, int division);

// A track chunk holding `events`; the length is theirs, or the one given.
Bytes mtrk(const Bytes &events);
Bytes mtrk(uint32_t length, const Bytes &events);

// A whole file: header (format 1, division 96) and one chunk per track.
Bytes smf(std::initializer_list<Bytes> trackEvents);

// Events, each with its delta time in front.
Bytes meta(uint32_t delta, int type, const Bytes &data);
Bytes text(uint32_t delta, int type, std::string_view letters);
Bytes endOfTrack(uint32_t delta = 0);
// A tempo event: microseconds per quarter note, in three bytes.
Bytes tempo(uint32_t delta, uint32_t micros);
