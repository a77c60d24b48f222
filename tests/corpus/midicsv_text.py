"""The text events of a midicsv listing, turned back into miditext's output.

midicsv writes meta types 0x01 to 0x07 as named records with a quoted string
(a doubled quote for a quote, a doubled backslash for a backslash, a
backslash and three octal digits for a control byte or one of 0x7F-0xA0, and
every other byte as it is), and types 0x08 to 0x0F as
"Unknown_meta_event, type, length, byte, byte, ...".
"""

from typing import List

_STRING_RECORDS = {
    b"Text_t", b"Copyright_t", b"Title_t", b"Instrument_name_t",
    b"Lyric_t", b"Marker_t", b"Cue_point_t",
}


def decode_string(field: bytes) -> bytes:
    """The bytes of a quoted midicsv string field, quotes included."""
    if len(field) < 2 or field[:1] != b'"' or field[-1:] != b'"':
        raise ValueError(f"not a quoted string: {field[:40]!r}")
    body, out, i = field[1:-1], bytearray(), 0
    while i < len(body):
        c = body[i]
        if c == 0x5C:  # backslash
            if body[i + 1:i + 2] == b"\\":
                out.append(0x5C)
                i += 2
            else:
                digits = body[i + 1:i + 4]
                if len(digits) != 3 or any(d not in b"01234567" for d in digits):
                    raise ValueError(f"bad escape in {field[:40]!r}")
                out.append(int(digits, 8))
                i += 4
        elif c == 0x22:  # quote, always doubled inside the string
            if body[i + 1:i + 2] != b'"':
                raise ValueError(f"lone quote in {field[:40]!r}")
            out.append(0x22)
            i += 2
        else:
            out.append(c)
            i += 1
    return bytes(out)


def text_events(csv: bytes) -> List[bytes]:
    """The data of every text meta-event (types 0x01-0x0F) in listing order."""
    texts = []
    for line in csv.split(b"\n"):
        fields = line.split(b", ", 3)
        if len(fields) < 4:
            continue
        record, rest = fields[2], fields[3]
        if record in _STRING_RECORDS:
            texts.append(decode_string(rest))
        elif record == b"Unknown_meta_event":
            numbers = [int(n) for n in rest.split(b", ")]
            meta_type, length, data = numbers[0], numbers[1], numbers[2:]
            if 0x08 <= meta_type <= 0x0F:
                if length != len(data):
                    raise ValueError(f"length {length} with {len(data)} bytes")
                texts.append(bytes(data))
    return texts


def listing(texts: List[bytes]) -> bytes:
    """miditext's output for these texts: one line each, "?" for a byte
    outside 0x20-0x7E."""
    return b"".join(
        bytes(c if 0x20 <= c <= 0x7E else 0x3F for c in text) + b"\n" for text in texts)
