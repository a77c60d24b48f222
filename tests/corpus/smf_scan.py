"""Structural scanner: decides from a file's bytes alone whether midicsv and
miditext read it by the same rules.

midicsv frames every track by its chunk length and stops a track at its
end-of-track event; our reader reads each announced track event by event
until the chunk's byte count is used up, and fails on a number of inputs that
midicsv passes over. Wherever the two sets of rules can give different
results, the file is classed by the first such place in file order and not
compared. A file is never classed by looking at either program's output.
"""

from dataclasses import dataclass
from typing import Optional

# Reason keys, in the order the summary lists them, with what each means.
REASONS = {
    "header-cut-short":
        "the file ends inside the 14 bytes of the header (midicsv reads bytes it never got)",
    "header-longer-than-6":
        "header length above 6: midicsv reads the first track tag right after the sixth "
        "field byte, our reader skips the further header bytes first",
    "no-tracks":
        "track count 0: our reader fails, midicsv lists an empty file",
    "track-count-above-32767":
        "track count 0x8000 or more: midicsv reads it as negative and reads no track",
    "fewer-tracks-than-announced":
        "the file ends before an announced track's tag and length: our reader fails, "
        "midicsv goes on with whatever its track header buffer last held",
    "negative-track-length":
        "a track length with its top bit set: our reader reads an empty track, "
        "midicsv cannot allocate it and stops",
    "track-past-end-of-file":
        "a track length that reaches past the end of the file: midicsv parses bytes it never read",
    "length-of-31-bits-or-more":
        "a meta-event or system-exclusive length of 2^31 or more (5 bytes or more): our reader "
        "keeps its low 32 bits as a signed number, midicsv keeps 64 bits",
    "running-status-at-track-start":
        "a data byte before the track's first status byte (with running status kept across "
        "meta-events and sysex, its first channel status byte): our reader fails, "
        "midicsv reports an unknown event and goes on",
    "running-status-after-meta-or-sysex":
        "a data byte right after a meta-event, system-exclusive message or escape: our reader "
        "fails, midicsv reuses the last channel status (or reports an unknown event)",
    "system-status-byte":
        "a system byte (0xF1-0xF6, 0xF8-0xFE) as an event's status: our reader fails, "
        "midicsv reports an unknown event and goes on",
    "event-past-chunk-end":
        "an event runs past its chunk's end: our reader reads it whole from the bytes that "
        "follow, midicsv reads on in its copy of the chunk",
    "events-after-end-of-track":
        "an end-of-track event before the chunk's end: midicsv ends the track there, "
        "our reader reads on to the chunk's end",
    "track-without-end-of-track":
        "a track whose last event is no end-of-track: midicsv, which does not count delta "
        "times against the chunk, reads on past the chunk's end",
    "midicsv-did-not-finish":
        "midicsv ran past the time or output limit",
}

# Data bytes of a channel message by the status's high four bits; 0 for none.
_DATA_BYTES = (0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 2, 0)


@dataclass
class Departure:
    reason: str   # a key of REASONS
    offset: int   # where in the file the departing bytes start
    length: int   # how many bytes show it


class _Classed(Exception):
    def __init__(self, departure: Departure):
        super().__init__(departure.reason)
        self.departure = departure


def _be(data: bytes, offset: int, size: int) -> int:
    return int.from_bytes(data[offset:offset + size], "big")


class _TrackCursor:
    """Reads one track's events by our reader's rules."""

    def __init__(self, data: bytes, start: int, end: int):
        self.data, self.pos, self.end = data, start, end
        self.event_start = start

    def byte(self) -> int:
        if self.pos >= self.end:
            # Also covers running into the end of the file: the chunk's end is
            # never beyond it (checked before the track is read).
            self.classed("event-past-chunk-end")
        value = self.data[self.pos]
        self.pos += 1
        return value

    def varlen(self) -> int:
        value = 0
        while True:
            b = self.byte()
            value = (value << 7) | (b & 0x7F)
            if not b & 0x80:
                return value

    def length(self) -> int:
        """An event's data length. Both readers take the same bytes for any
        variable-length quantity; only the value can differ, and only from
        bit 31 up (a delta time's value is never listed)."""
        start = self.pos
        value = self.varlen()
        if value >= 0x80000000:
            raise _Classed(Departure("length-of-31-bits-or-more", start, self.pos - start))
        return value

    def skip(self, count: int) -> None:
        if count > self.end - self.pos:
            self.classed("event-past-chunk-end")
        self.pos += count

    def classed(self, reason: str):
        raise _Classed(Departure(reason, self.event_start,
                                 max(1, min(self.pos, len(self.data)) - self.event_start)))


def _scan_track(data: bytes, start: int, end: int, keep_running_status: bool) -> None:
    cursor = _TrackCursor(data, start, end)
    status = 0
    while cursor.pos < end:
        cursor.event_start = cursor.pos
        cursor.varlen()
        b = cursor.byte()
        running = not b & 0x80
        if not running:
            if b < 0xF0 or not keep_running_status:
                status = b
        elif status == 0:
            cursor.classed("running-status-at-track-start")
        elif status >= 0xF0:
            cursor.classed("running-status-after-meta-or-sysex")
        count = _DATA_BYTES[status >> 4] if b < 0xF0 else 0
        if count:
            cursor.skip(count - 1 if running else count)
        elif b == 0xFF:
            meta_type = cursor.byte()
            cursor.skip(cursor.length())
            if meta_type == 0x2F:
                if cursor.pos != end:
                    cursor.classed("events-after-end-of-track")
                return
        elif b in (0xF0, 0xF7):
            cursor.skip(cursor.length())
        else:
            cursor.classed("system-status-byte")
    if end > start:  # an empty chunk is read alike: neither reads an event
        cursor.classed("track-without-end-of-track")


def classify(data: bytes, keep_running_status: bool = False) -> Optional[Departure]:
    """The first place where the two readers' rules part, or None when both
    read the whole file alike (which includes failing at the same place).
    keep_running_status: our reader keeps the channel status across
    meta-events, sysex and escapes (Mf_keepRunningStatus), as midicsv does."""
    try:
        _scan(data, keep_running_status)
    except _Classed as classed:
        return classed.departure
    return None


def _scan(data: bytes, keep_running_status: bool) -> None:
    if len(data) >= 4 and data[:4] != b"MThd":
        return  # both reject the file at its first four bytes
    if len(data) < 14:
        raise _Classed(Departure("header-cut-short", 0, len(data)))
    if 6 < _be(data, 4, 4) < 0x80000000:  # a set top bit reads as negative, like 6
        raise _Classed(Departure("header-longer-than-6", 4, 4))
    tracks = _be(data, 10, 2)
    if tracks == 0:
        raise _Classed(Departure("no-tracks", 10, 2))
    if tracks >= 0x8000:
        raise _Classed(Departure("track-count-above-32767", 10, 2))
    pos = 14
    for _ in range(tracks):
        if len(data) - pos >= 4 and data[pos:pos + 4] != b"MTrk":
            return  # both fail on the wrong tag
        if len(data) - pos < 8:
            raise _Classed(Departure("fewer-tracks-than-announced", pos, max(1, len(data) - pos)))
        length = _be(data, pos + 4, 4)
        if length >= 0x80000000:
            raise _Classed(Departure("negative-track-length", pos + 4, 4))
        start = pos + 8
        if length > len(data) - start:
            raise _Classed(Departure("track-past-end-of-file", pos + 4, 4))
        _scan_track(data, start, start + length, keep_running_status)
        pos = start + length
