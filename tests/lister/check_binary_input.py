#!/usr/bin/env python3
"""Checks that miditext.exe reads every byte as stored on Windows.

Writes a Standard MIDI File full of CR LF pairs, lone CRs and LFs and 0x1A
bytes (the text-mode end-of-file mark) in chunk lengths, delta times, note
data, system-exclusive data and texts, then lists it three ways: standard input
redirected from the file, standard input a pipe, and the file named. Each
listing must be what the stored bytes give, every line ended by CR LF, with
nothing on standard error and exit status 0.

The control: CONTROL is the same command linked so that its input is in text
mode. Its listings must differ from the expected one, which shows that the
check above fails when binary mode is missing.

Usage: check_binary_input.py SCRATCH_DIR MIDITEXT CONTROL [EMULATOR...]
"""
import os
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
from smf_bytes import meta, mtrk, smf  # noqa: E402

CR, LF, EOF_MARK = 0x0D, 0x0A, 0x1A


def shown(text):
    """The listing line of one text: printable ASCII as it is, the rest '?'."""
    return bytes(c if 0x20 <= c <= 0x7E else ord("?") for c in text) + b"\r\n"


def song():
    """The file's bytes and the listing they give."""
    texts = []
    tracks = []
    for track in range(3):
        events = b""
        for n in range(40):
            events += bytes([0x8D, LF, 0x90, CR, LF])  # delta 0x0D 0x0A, note on 13, 10
            events += bytes([EOF_MARK, EOF_MARK, CR])  # running status: note on 26, 13
            events += bytes([CR, 0x80 | track, LF, EOF_MARK])  # note off 10, 26
            events += bytes([LF, CR, LF])  # running status: note off 13, 10
            events += bytes([0x9A, EOF_MARK, 0xF0, 0x04, CR, LF, EOF_MARK, 0xF7])
            text = b"t%d e%d\r\n\x1a|\r|\n|\x1a\x1a\r\n\r\nend" % (track, n)
            if n % 4 == 0:
                text += b"\r" * (-len(text) % CR)  # lengths 0x0D or 0x1A
            texts.append(text)
            events += meta(CR, 0x01 + n % 15, text)
        end = meta(EOF_MARK, 0x2F, b"")
        if track == 0:
            # Pad the track to 0x0D0A bytes, so that its length holds CR LF too.
            size = 0x0D0A - len(events) - len(end) - 5
            events += meta(0, 0x7F, (b"\x1a\r\n" * size)[:size])
        tracks.append(mtrk(events + end))
    assert tracks[0][4:8] == b"\0\0\r\n"
    data = smf(*tracks, division=0x0D0A)
    return data, b"".join(shown(t) for t in texts)


def run(command, how, path):
    """Runs the command on the file at `path`; returns (status, stdout, stderr)."""
    if how == "redirect":
        with open(path, "rb") as source:
            done = subprocess.run(command, stdin=source, capture_output=True)
    elif how == "pipe":
        with open(path, "rb") as source:
            done = subprocess.run(command, input=source.read(), capture_output=True)
    else:
        done = subprocess.run(command + [path], stdin=subprocess.DEVNULL, capture_output=True)
    return done.returncode, done.stdout, done.stderr


def main():
    scratch, miditext, control = sys.argv[1:4]
    emulator = sys.argv[4:]
    os.makedirs(scratch, exist_ok=True)
    data, expected = song()
    for needed in (b"\r\n", b"\x1a"):
        assert data.count(needed) > 100
    path = os.path.join(scratch, "crlf-and-eof-bytes.mid")
    with open(path, "wb") as out:
        out.write(data)
    failures = 0
    for how in ("redirect", "pipe", "named file"):
        status, listing, errors = run(emulator + [miditext], how, path)
        if (status, listing, errors) != (0, expected, b""):
            failures += 1
            print(f"FAIL {how}: status {status}, {len(listing)} bytes of output "
                  f"(expected status 0, {len(expected)} bytes), standard error {errors!r}")
        else:
            lines = listing.count(b"\r\n")
            print(f"ok   {how}: {lines} lines, each ended by CR LF")
        status, listing, _ = run(emulator + [control], how, path)
        if (status, listing) == (0, expected):
            failures += 1
            print(f"FAIL control {how}: a text-mode read gives the same listing")
        else:
            print(f"ok   control {how}: a text-mode read gives status {status}, "
                  f"{len(listing)} bytes of output")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
