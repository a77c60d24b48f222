/*
 * Builds MIDI file bytes from the bottom up: hex text and the number encoders give raw bytes, meta
 * sets a delta time, 0xFF, a type and a length before its data, mthd and mtrk frame chunks, and
 * smf joins them into a file. The builders keep no state and return new vectors, so results chain
 * with +. Only hex rejects bad input, by throwing; numbers are cut to the width of their field.
 */
#include "smf_bytes.h"

#include <cctype>
#include <stdexcept>

Bytes hex(std::string_view text) {
    Bytes out;
    // The high digit waiting for its partner, or -1 for none. White space and comments leave it
    // alone, so "4 d" still gives 0x4d.
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        // The cast matters because the character functions are undefined for negative values,
        // which a plain char above 0x7F can have.
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("bad hex");
        const int digit = std::isdigit(static_cast<unsigned char>(c))
                              ? c - '0'
                              : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (pending < 0) {
            pending = digit;
        } else {
            out.push_back(static_cast<unsigned char>(pending * 16 + digit));
            pending = -1;
        }
    }
    if (pending >= 0) throw std::invalid_argument("odd number of hex digits");
    return out;
}

Bytes ascii(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string str(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes be32(uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

Bytes be16(uint16_t v) { return {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }

Bytes varlen(uint32_t v) {
    // The lowest seven bits form the last byte, with its top bit clear; each higher group goes in
    // front with 0x80 set. For 200 that is 0x48, then 200 >> 7 = 1 gives 0x81: 81 48. Zero still
    // takes one byte, and a full 32-bit value takes five.
    Bytes out{static_cast<unsigned char>(v & 0x7F)};
    while ((v >>= 7) != 0) out.insert(out.begin(), static_cast<unsigned char>(0x80 | (v & 0x7F)));
    return out;
}

Bytes mthd(int format, int trackCount, int division) {
    return ascii("MThd") + be32(6) + be16(static_cast<uint16_t>(format)) +
           be16(static_cast<uint16_t>(trackCount)) + be16(static_cast<uint16_t>(division));
}

Bytes mtrk(uint32_t length, const Bytes &events) { return ascii("MTrk") + be32(length) + events; }

Bytes mtrk(const Bytes &events) { return mtrk(static_cast<uint32_t>(events.size()), events); }

Bytes smf(std::initializer_list<Bytes> trackEvents) {
    // The count is taken from the list, so it agrees with the chunks. No end-of-track event is
    // added: a case that wants one passes endOfTrack().
    Bytes out = mthd(1, static_cast<int>(trackEvents.size()), 96);
    for (const Bytes &events : trackEvents) out = out + mtrk(events);
    return out;
}

Bytes meta(uint32_t delta, int type, const Bytes &data) {
    return varlen(delta) + Bytes{0xFF, static_cast<unsigned char>(type)} +
           varlen(static_cast<uint32_t>(data.size())) + data;
}

Bytes text(uint32_t delta, int type, std::string_view letters) {
    return meta(delta, type, ascii(letters));
}

Bytes endOfTrack(uint32_t delta) { return meta(delta, 0x2F, {}); }

Bytes tempo(uint32_t delta, uint32_t micros) {
    // Only the low 24 bits are kept: 500000 becomes 07 a1 20.
    return meta(delta, 0x51, {static_cast<unsigned char>(micros >> 16),
                              static_cast<unsigned char>(micros >> 8),
                              static_cast<unsigned char>(micros)});
}
