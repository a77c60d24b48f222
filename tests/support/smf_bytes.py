"""Builders for Standard MIDI File bytes in the Python tests, beside
smf_bytes.h for the C++ ones: numbers, events, and chunks whose lengths are
filled in unless given."""


def be(value: int, size: int) -> bytes:
    """`value` as `size` big-endian bytes."""
    return value.to_bytes(size, "big")


def varlen(value: int) -> bytes:
    """A variable-length quantity: seven bits a byte, the last without bit 7."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)


def chunk(tag: bytes, body: bytes, length=None) -> bytes:
    """A chunk: its tag, its length (the body's, or the one given), its body."""
    return tag + be(len(body) if length is None else length, 4) + body


def meta(delta: int, kind: int, data: bytes) -> bytes:
    """A meta event with its delta time in front."""
    return varlen(delta) + bytes([0xFF, kind]) + varlen(len(data)) + data


def mthd(fmt: int, count: int, division: int, length=6, extra=b"") -> bytes:
    """A header chunk; `length` is written as given, `extra` follows the fields."""
    return b"MThd" + be(length, 4) + be(fmt, 2) + be(count, 2) + be(division, 2) + extra


def mtrk(events: bytes, length=None) -> bytes:
    """A track chunk holding `events`."""
    return chunk(b"MTrk", events, length)


def smf(*tracks: bytes, count=None, division=96, header_length=6, extra=b"") -> bytes:
    """A format 1 file: a header announcing len(tracks) tracks (or `count`),
    then the track chunks as given."""
    count = len(tracks) if count is None else count
    return mthd(1, count, division, header_length, extra) + b"".join(tracks)
