/*
 * Builds complete Standard MIDI Files in memory. A generator fills a vector of Track objects, each
 * holding the event bytes of one chunk, closes each with endOfTrack, and hands them to midiFile,
 * which adds the header, tags and lengths. Random, seeded with a constant or from the song index,
 * supplies gaps, notes and sizes, so adding, dropping or reordering a draw changes the bytes that
 * follow. The filling loops stop on bytes written, not on an event count, so a track can pass its
 * target by its last events.
 */
#include "workloads.h"

#include <array>
#include <cstdio>
#include <string>

namespace bench {
namespace {

// xorshift64: small, fast, and the same sequence everywhere.
class Random {
public:
    // Xorshift can't leave a state of zero and would return zeros without end; the + 1 keeps seed
    // 0 away from it.
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 32);
    }
    // Gives 0 to n - 1; n must not be 0.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t state_;
};

// The events of one track chunk. Remembers the running status so that a run
// of channel messages under one status writes the status byte once.
class Track {
public:
    std::size_t size() const { return bytes_.size(); }
    const Bytes &bytes() const { return bytes_; }

    void byte(std::uint32_t value) { bytes_.push_back(static_cast<unsigned char>(value)); }

    // Splits the value into groups of seven bits, lowest first, then writes them from the highest,
    // with the top bit set on all but the last. 480 gives the groups 0x60 and 3, so the bytes are
    // 0x83 0x60. Five groups hold any 32-bit value, and the do loop makes zero one byte.
    void varlen(std::uint32_t value) {
        unsigned char group[5];
        int count = 0;
        do {
            group[count++] = static_cast<unsigned char>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 1) byte(group[--count] | 0x80u);
        byte(group[0]);
    }

    // A channel message; the status byte is left out when it is running.
    void channel(std::uint32_t delta, std::uint32_t status, std::uint32_t data1,
                 std::uint32_t data2, bool twoBytes) {
        varlen(delta);
        // running_ is 0 at the start and after a meta-event or packet, which equals no channel
        // status, so the next message writes its status again. Two note-ons in a row with one-byte
        // gaps take four bytes, then three.
        if (status != running_) byte(status);
        running_ = status;
        byte(data1 & 0x7F);
        if (twoBytes) byte(data2 & 0x7F);
    }

    // A meta-event, system-exclusive message or packet: running status ends.
    void meta(std::uint32_t delta, std::uint32_t type, const unsigned char *data, std::size_t length) {
        varlen(delta);
        byte(0xFF);
        byte(type);
        varlen(static_cast<std::uint32_t>(length));
        for (std::size_t i = 0; i < length; ++i) bytes_.push_back(data[i]);
        running_ = 0;
    }
    void text(std::uint32_t delta, std::uint32_t type, std::string_view letters) {
        meta(delta, type, reinterpret_cast<const unsigned char *>(letters.data()), letters.size());
    }
    void packet(std::uint32_t delta, std::uint32_t status, const Bytes &data) {
        varlen(delta);
        byte(status);
        // The length counts the data only, not the status byte; a closing 0xF7 is part of the data
        // and is counted.
        varlen(static_cast<std::uint32_t>(data.size()));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        running_ = 0;
    }
    // Writes 00 FF 2F 00. It must be the last event, so call it once the track is filled.
    void endOfTrack() { meta(0, 0x2F, nullptr, 0); }

private:
    Bytes bytes_;
    std::uint32_t running_ = 0;
};

// Big-endian, as the format's chunk lengths are: 6 becomes 00 00 00 06. Bits above the low 32 are
// dropped.
void put32(Bytes &out, std::size_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}
void put16(Bytes &out, std::size_t value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}
void putTag(Bytes &out, const char *tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

Bytes midiFile(int format, const std::vector<Track> &tracks) {
    // 14 is the header chunk: tag, length and three 16-bit fields. Each track adds 8 for its tag
    // and length, which the stored track length leaves out.
    std::size_t total = 14;
    for (const Track &track : tracks) total += 8 + track.size();
    Bytes out;
    out.reserve(total);
    putTag(out, "MThd");
    put32(out, 6);
    put16(out, static_cast<std::size_t>(format));
    put16(out, tracks.size());
    // Ticks per quarter note.
    put16(out, 480);
    for (const Track &track : tracks) {
        putTag(out, "MTrk");
        put32(out, track.size());
        out.insert(out.end(), track.bytes().begin(), track.bytes().end());
    }
    return out;
}

// Mostly short gaps (chords, fast runs), sometimes a two-byte one.
std::uint32_t deltaTime(Random &random) {
    const std::uint32_t pick = random.below(8);
    // Three picks in eight give 0, four give 0 to 127, which varlen writes as one byte, and one
    // gives 128 to 1919, which takes two.
    return pick < 3 ? 0 : pick < 7 ? random.below(128) : 128 + random.below(1792);
}

// One channel message of a busy performance; note-offs are note-ons of
// velocity 0 so that long runs share the 0x9n status.
void performanceEvent(Track &track, Random &random, std::uint32_t channel) {
    // Drawn in separate statements, so their order is fixed, and before the choice, so b is drawn
    // even for messages that don't use it.
    const std::uint32_t pick = random.below(100);
    const std::uint32_t delta = deltaTime(random);
    const std::uint32_t a = random.below(128);
    const std::uint32_t b = random.below(128);
    if (pick < 55) {
        // The velocity stays within 1 to 127, since 0 would turn the note off: b = 126 gives 127,
        // b = 127 gives 1.
        track.channel(delta, 0x90 | channel, a, 1 + b % 127, true);
    } else if (pick < 82) {
        track.channel(delta, 0x90 | channel, a, 0, true);
    } else if (pick < 90) {
        track.channel(delta, 0xB0 | channel, a, b, true);
    } else if (pick < 95) {
        track.channel(delta, 0xE0 | channel, a, b, true);
    } else if (pick < 97) {
        // Channel pressure, like program change below, carries one data byte, so the 0 passed as
        // the second is not written.
        track.channel(delta, 0xD0 | channel, a, 0, false);
    } else if (pick < 98) {
        track.channel(delta, 0xC0 | channel, a, 0, false);
    } else if (pick < 99) {
        track.channel(delta, 0xA0 | channel, a, b, true);
    } else {
        track.channel(delta, 0x80 | channel, a, b, true);
    }
}

std::string numbered(const char *prefix, std::size_t number) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %zu", prefix, number);
    return text;
}

// Karaoke syllables: "/" starts a line and "\" a verse as in karaoke files;
// some are Latin-1 or UTF-8 bytes and control characters, shown as '?'.
constexpr std::array<std::string_view, 24> kSyllables = {
    "Twin",   "kle ",  "twin", "kle ",        "lit",          "tle ",      "star",     "/How ",
    "I ",     "won",   "der ", "what ",       "you ",         "are",       "\\Up ",    "a",
    "bove ",  "the ",  "world", "d\xC3\xA9j\xC3\xA0 ", "\xE9t\xE9 ", "ni\xF1o ", "\r\n", "\xE2\x99\xAA",
};

// Leaves the end-of-track event to the caller. About one syllable in three is followed by a note:
// its note-on writes the status, because the text ended running status, and the velocity-0 note-on
// that ends it leaves the status out.
void lyricsTrack(Track &track, Random &random, std::size_t target, std::uint32_t channel) {
    while (track.size() < target) {
        track.text(random.below(240), 0x05, kSyllables[random.below(kSyllables.size())]);
        if (random.below(3) == 0) {
            const std::uint32_t key = 48 + random.below(36);
            track.channel(0, 0x90 | channel, key, 100, true);
            track.channel(random.below(240), 0x90 | channel, key, 0, true);
        }
    }
}

}  // namespace

Bytes denseFile(std::size_t targetBytes) {
    constexpr std::size_t kTracks = 64;
    Random random(1);
    std::vector<Track> tracks(kTracks);
    for (std::size_t t = 0; t < kTracks; ++t) {
        Track &track = tracks[t];
        // 64 tracks share 16 channels, so tracks 0, 16, 32 and 48 all play on channel 0.
        const auto channel = static_cast<std::uint32_t>(t % 16);
        track.text(0, 0x03, numbered("Dense track", t));
        for (std::size_t event = 0; track.size() < targetBytes / kTracks; ++event) {
            // The first marker, "Bar 0", comes before event 65535, the next before event 131071.
            // Each one ends running status, so the message after it carries its status byte.
            if (event % 65536 == 65535) track.text(0, 0x06, numbered("Bar", event / 65536));
            performanceEvent(track, random, channel);
        }
        track.endOfTrack();
    }
    return midiFile(1, tracks);
}

Bytes lyricsFile(std::size_t targetBytes) {
    constexpr std::size_t kTracks = 4;
    Random random(2);
    std::vector<Track> tracks(kTracks);
    for (std::size_t t = 0; t < kTracks; ++t) {
        tracks[t].text(0, 0x03, numbered("Vocal", t));
        lyricsTrack(tracks[t], random, targetBytes / kTracks, static_cast<std::uint32_t>(t));
        tracks[t].endOfTrack();
    }
    return midiFile(1, tracks);
}

Bytes sysexFile(std::size_t targetBytes) {
    constexpr std::size_t kTracks = 4;
    Random random(3);
    std::vector<Track> tracks(kTracks);
    Bytes data;
    for (Track &track : tracks) {
        track.text(0, 0x03, "Patch dump");
        while (track.size() < targetBytes / kTracks) {
            // 1024 to 8191 bytes, counting the final 0xF7 but not the leading 0xF0, which packet
            // writes as the status.
            const std::size_t length = 1024 + random.below(7168);
            data.resize(length);
            data[0] = 0x43;  // a manufacturer's id, then 7-bit data
            for (std::size_t i = 1; i < length; ++i) data[i] = static_cast<unsigned char>(random.below(128));
            data[length - 1] = 0xF7;
            if (random.below(16) != 0) {
                track.packet(random.below(100), 0xF0, data);
            } else {
                // Sent in two packets: the first without its end byte.
                const std::size_t split = length / 2;
                track.packet(0, 0xF0, Bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(split)));
                // Status 0xF7 marks a continuation; this half ends with the 0xF7 stored last in
                // data, which closes the message.
                track.packet(random.below(100), 0xF7, Bytes(data.begin() + static_cast<std::ptrdiff_t>(split), data.end()));
            }
        }
        track.endOfTrack();
    }
    return midiFile(1, tracks);
}

Bytes bigmetaFile(std::size_t textBytes) {
    constexpr std::string_view kPhrase = "A very long text event, read whole and written on one line. ";
    Bytes text(textBytes);
    for (std::size_t i = 0; i < textBytes; ++i) {
        // One byte in 97 has its high bit set, with a value from 0x80 to 0xFF: i = 96 gives 0xE0,
        // i = 193 gives 0xC1.
        text[i] = i % 97 == 96 ? static_cast<unsigned char>(0x80 + i % 128)
                               : static_cast<unsigned char>(kPhrase[i % kPhrase.size()]);
    }
    std::vector<Track> tracks(1);
    tracks[0].meta(0, 0x01, text.data(), text.size());
    tracks[0].endOfTrack();
    return midiFile(0, tracks);
}

Bytes songFile(std::uint32_t index) {
    // Widened to 64 bits before the addition, so a large index can't wrap round to a small seed.
    Random random(1000 + std::uint64_t{index});
    // 16384 to 24575 bytes, an eighth for the vocal and the rest split between the instruments:
    // 16384 gives 2048 and 1792 for each of the eight. The conductor's bytes come on top.
    const std::size_t target = 16 * 1024 + random.below(8 * 1024);
    constexpr std::size_t kInstruments = 8;
    std::vector<Track> tracks(2 + kInstruments);

    Track &conductor = tracks[0];
    conductor.text(0, 0x03, numbered("Song", index));
    conductor.text(0, 0x02, "(C) the miditext benchmark");
    // 0x07A120 is 500000 microseconds per quarter note, or 120 beats a minute.
    const unsigned char tempo[3] = {0x07, 0xA1, 0x20};
    conductor.meta(0, 0x51, tempo, sizeof tempo);
    // 4/4, the denominator being stored as a power of two, with 24 MIDI clocks per click and 8
    // thirty-second notes per quarter.
    const unsigned char timeSignature[4] = {4, 2, 24, 8};
    conductor.meta(0, 0x58, timeSignature, sizeof timeSignature);
    // A 4/4 bar is 4 * 480 = 1920 ticks, so the markers stand eight bars apart, the first at tick
    // 15360.
    for (std::size_t section = 0; section < 8; ++section) conductor.text(1920 * 8, 0x06, numbered("Section", section));

    Track &vocal = tracks[1];
    vocal.text(0, 0x03, "Vocal");
    lyricsTrack(vocal, random, target / 8, 15);

    for (std::size_t t = 0; t < kInstruments; ++t) {
        Track &track = tracks[2 + t];
        const auto channel = static_cast<std::uint32_t>(t);
        track.text(0, 0x03, numbered("Instrument", t));
        track.channel(0, 0xC0 | channel, random.below(128), 0, false);
        while (track.size() < target * 7 / 8 / kInstruments) performanceEvent(track, random, channel);
    }
    for (Track &track : tracks) track.endOfTrack();
    return midiFile(1, tracks);
}

}  // namespace bench
