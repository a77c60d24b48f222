#!/usr/bin/env python3
"""Writes examples/karaoke.mid, a small karaoke-style Standard MIDI File.

Format 1 with two tracks: a conductor track (title, copyright, tempo, time
signature, markers) and a vocal track whose lyrics are sung one syllable per
note, in two lines: the syllable that begins with "/" starts the second. Two lyrics hold Latin-1 bytes (0xE9, 0xE0), which miditext shows as "?".

Usage: make_example.py [OUTPUT]   (default: karaoke.mid beside this script)
"""
import os
import struct
import sys


def varlen(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def meta(delta, kind, data):
    return varlen(delta) + bytes([0xFF, kind]) + varlen(len(data)) + data


def chunk(tag, body):
    return tag + struct.pack(">I", len(body)) + body


def conductor():
    events = meta(0, 0x03, b"Twinkle, Twinkle (karaoke example)")
    events += meta(0, 0x02, b"(C) 2026 the miditext authors, free to copy")
    events += meta(0, 0x01, b"Words: traditional; tune: 18th-century French")
    events += meta(0, 0x51, bytes([0x07, 0xA1, 0x20]))  # 120 beats a minute
    events += meta(0, 0x58, bytes([4, 2, 24, 8]))  # 4/4
    events += meta(0, 0x06, b"Verse")
    events += meta(8 * 96, 0x06, b"Refrain")
    events += meta(8 * 96, 0x2F, b"")
    return events


def vocals():
    syllables = [
        (b"Twin", 60), (b"kle ", 60), (b"twin", 67), (b"kle ", 67),
        (b"lit", 69), (b"tle ", 69), (b"star", 67),
        (b"/D\xe9j\xe0 ", 65), (b"vu ", 65), (b"caf\xe9 ", 64), (b"star", 64),
    ]
    events = meta(0, 0x03, b"Vocals")
    events += varlen(0) + bytes([0xC0, 52])  # choir
    for lyric, key in syllables:
        events += meta(0, 0x05, lyric)
        events += varlen(0) + bytes([0x90, key, 0x50])
        events += varlen(84) + bytes([key, 0x00])  # running status, velocity 0
        events += varlen(12) + bytes([0x80, key, 0x40])
    events += meta(0, 0x2F, b"")
    return events


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "karaoke.mid")
    header = chunk(b"MThd", struct.pack(">HHH", 1, 2, 96))
    data = header + chunk(b"MTrk", conductor()) + chunk(b"MTrk", vocals())
    with open(output, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
