#!/usr/bin/env python3
"""The corpus comparison's own parts: the structural scanner and the decoding
of midicsv's listing, on small files and listings made here."""

import sys
import unittest
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path[:0] = [str(HERE), str(HERE.parent / "support")]
from midicsv_text import decode_string, listing, text_events  # noqa: E402
from smf_bytes import be, mtrk, smf  # noqa: E402
from smf_scan import classify  # noqa: E402


h = bytes.fromhex
EOT = h("00 ff 2f 00")
NAME = h("00 ff 03 02") + b"Hi"
NOTES = h("00 90 3c 40  10 3c 00")  # the second under running status
SYSEX = h("00 f0 02 7e f7")


class ScannerTest(unittest.TestCase):
    # (name, file, the reason, or None where both readers go alike)
    CASES = [
        ("well-formed", smf(mtrk(NAME + NOTES + EOT), mtrk(SYSEX + EOT)), None),
        ("empty track chunk", smf(mtrk(b""), mtrk(NAME + EOT)), None),
        ("header length below 6", smf(mtrk(EOT), header_length=0), None),
        ("tracks beyond the count", smf(mtrk(EOT), mtrk(NAME), count=1), None),
        ("five-byte delta time", smf(mtrk(h("88 80 80 80 00 ff 2f 00"))), None),
        ("wrong track tag", smf(mtrk(EOT)).replace(b"MTrk", b"MTrx"), None),
        ("riff wrapper", b"RIFF" + be(26, 4) + b"RMIDdata" + smf(mtrk(EOT)), None),
        ("empty file", b"", "header-cut-short"),
        ("header cut short", smf(mtrk(EOT))[:12], "header-cut-short"),
        ("header length 8", smf(mtrk(EOT), header_length=8, extra=b"\0\0"),
         "header-longer-than-6"),
        ("no tracks", smf(count=0), "no-tracks"),
        ("track count 0x8000", smf(mtrk(EOT), count=0x8000), "track-count-above-32767"),
        ("missing track", smf(mtrk(EOT), count=2), "fewer-tracks-than-announced"),
        ("track tag cut short", smf(mtrk(EOT), count=2) + b"MTr", "fewer-tracks-than-announced"),
        ("track length cut short", smf(mtrk(EOT), count=2) + b"MTrk\0\0",
         "fewer-tracks-than-announced"),
        ("negative track length", smf(mtrk(EOT, length=0x80000000)), "negative-track-length"),
        ("track past end of file", smf(mtrk(EOT, length=5)), "track-past-end-of-file"),
        ("data byte first", smf(mtrk(h("00 3c 40") + EOT)), "running-status-at-track-start"),
        ("data byte after meta", smf(mtrk(h("00 90 3c 40") + NAME + h("00 3c 00") + EOT)),
         "running-status-after-meta-or-sysex"),
        ("data byte after sysex", smf(mtrk(h("00 90 3c 40") + SYSEX + h("00 3c 00") + EOT)),
         "running-status-after-meta-or-sysex"),
        ("system byte", smf(mtrk(h("00 f6") + EOT)), "system-status-byte"),
        ("meta past chunk end", smf(mtrk(NAME + EOT, length=5) + EOT), "event-past-chunk-end"),
        ("note past chunk end", smf(mtrk(h("00 90 3c"), length=3) + h("40") + EOT),
         "event-past-chunk-end"),
        ("end of track not last", smf(mtrk(EOT + NAME + EOT)), "events-after-end-of-track"),
        ("no end of track", smf(mtrk(NAME + NOTES)), "track-without-end-of-track"),
        ("meta length 2^31", smf(mtrk(h("00 ff 01 88 80 80 80 00") + EOT)),
         "length-of-31-bits-or-more"),
    ]

    def test_reasons(self):
        for name, data, reason in self.CASES:
            with self.subTest(name):
                departure = classify(data)
                self.assertEqual(reason, departure.reason if departure else None)

    # Running status kept across meta-events and sysex, as midicsv reads it:
    # (name, file, the reason, or None).
    KEPT_CASES = [
        ("data byte after meta", smf(mtrk(h("00 90 3c 40") + NAME + h("00 3c 00") + EOT)), None),
        ("data byte after sysex and escape",
         smf(mtrk(h("00 c0 01") + SYSEX + h("00 f7 01 00  00 02") + EOT)), None),
        ("data byte after meta, no channel status",
         smf(mtrk(NAME + h("00 3c 00") + EOT)), "running-status-at-track-start"),
        ("system byte", smf(mtrk(h("00 90 3c 40  00 f6") + EOT)), "system-status-byte"),
    ]

    def test_reasons_with_running_status_kept(self):
        for name, data, reason in self.KEPT_CASES:
            with self.subTest(name):
                departure = classify(data, keep_running_status=True)
                self.assertEqual(reason, departure.reason if departure else None)

    def test_first_departure_in_file_order_is_reported_with_its_bytes(self):
        data = smf(mtrk(NAME + EOT), mtrk(h("00 90 3c 40") + NAME + h("00 3c 00 00 f6") + EOT))
        departure = classify(data)
        self.assertEqual("running-status-after-meta-or-sysex", departure.reason)
        self.assertEqual(h("00 3c"), data[departure.offset:departure.offset + departure.length])


class MidicsvTextTest(unittest.TestCase):
    def test_quoted_string_escapes(self):
        self.assertEqual(b'a"b\\c\n\x7f\xa0\xe9, d',
                         decode_string(b'"a""b\\\\c\\012\\177\\240\xe9, d"'))
        self.assertEqual(b"", decode_string(b'""'))
        for bad in (b'"a\\01"', b'"a\\9xx"', b'"a"b"', b"abc", b'"'):
            with self.subTest(bad):
                with self.assertRaises(ValueError):
                    decode_string(bad)

    def test_text_records_in_order(self):
        csv = b"\n".join([
            b"0, 0, Header, 1, 2, 96",
            b"1, 0, Start_track",
            b'1, 0, Title_t, "Song, part ""one"""',
            b"1, 0, Unknown_meta_event, 8, 2, 65, 10",
            b"1, 0, Unknown_meta_event, 16, 1, 66",      # type 0x10: no text
            b"1, 0, Sequencer_specific, 1, 67",
            b"1, 0, MIDI_port, 0",
            b"1, 0, End_track",
            b"2, 0, Start_track",
            b'2, 10, Lyric_t, ""',
            b"2, 20, Unknown_meta_event, 15, 0",
            b'2, 30, Cue_point_t, "\\033[2J"',
            b"2, 30, End_track",
            b"0, 0, End_of_file", b""])
        texts = text_events(csv)
        self.assertEqual([b'Song, part "one"', b"A\n", b"", b"", b"\x1b[2J"], texts)
        self.assertEqual(b'Song, part "one"\nA?\n\n\n?[2J\n', listing(texts))

    def test_printable_range(self):
        self.assertEqual(b"? ~?\n", listing([h("1f 20 7e 7f")]))


if __name__ == "__main__":
    unittest.main()
