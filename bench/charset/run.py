#!/usr/bin/env python3
"""The labelled benchmark of `midiscan -e auto`: texts of real language, each
encoded into every candidate set that writes it, each made a MIDI file, read
back by midiscan, and judged right when every text comes out exactly (in
NFC, without a byte-order mark).

  bench/charset/run.py --midiscan PATH [--part dev|held|all] [--no-peers]
                       [--results FILE] [--expect FILE] [--verbose]

texts/*.txt hold the texts, one a line: part (dev: the part that weights were
chosen on; held: the part kept apart, that no weight was chosen on), kind (T a
title or a name, L a lyric of 30 or more syllables), language, text. A title
of 3 to 11 characters is "short", of 12 to 40 "medium"; a lyric is "lyric".
A title is the track name of its file; a lyric is one lyric event per word.

Beside midiscan, the same bytes (the file's texts, a line each) go to
uchardet alone and to ICU's detector (ucsdet_*), through their C libraries;
a detector is right when its set decodes every text to the expected one
(forgiven the normal form). --no-peers leaves them out.

--results FILE writes one line per file: its name and right or wrong.
--expect FILE compares those lines with FILE: exit status 1 on any
difference, so that a change in how any file is read shows.
"""

import argparse
import codecs
import ctypes
import ctypes.util
import subprocess
import sys
import tempfile
import unicodedata
from collections import defaultdict
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The candidate sets: the name midiscan gives, Python's codec, the groups of
# texts (texts/GROUP.txt) that are written in it.
WESTERN = ["western"]
SETS = [
    ("windows-1252", "cp1252", WESTERN),
    ("ISO-8859-15", "iso8859_15", WESTERN),
    ("IBM437", "cp437", WESTERN),
    ("IBM850", "cp850", WESTERN),
    ("macintosh", "mac_roman", WESTERN),
    ("windows-1250", "cp1250", ["central"]),
    ("ISO-8859-2", "iso8859_2", ["central"]),
    ("IBM852", "cp852", ["central"]),
    ("windows-1251", "cp1251", ["cyrillic"]),
    ("ISO-8859-5", "iso8859_5", ["cyrillic"]),
    ("KOI8-R", "koi8_r", ["cyrillic"]),
    ("KOI8-U", "koi8_u", ["cyrillic"]),
    ("IBM866", "cp866", ["cyrillic"]),
    ("windows-1253", "cp1253", ["greek"]),
    ("ISO-8859-7", "iso8859_7", ["greek"]),
    ("windows-1254", "cp1254", ["turkish"]),
    ("ISO-8859-9", "iso8859_9", ["turkish"]),
    ("windows-1255", "cp1255", ["hebrew"]),
    ("ISO-8859-8", "iso8859_8", ["hebrew"]),
    ("windows-1256", "cp1256", ["arabic"]),
    ("windows-1257", "cp1257", ["baltic"]),
    ("ISO-8859-13", "iso8859_13", ["baltic"]),
    ("windows-1258", "cp1258", ["vietnamese"]),
    ("windows-874", "cp874", ["thai"]),
    ("ISO-8859-11", "iso8859_11", ["thai"]),
    ("Shift_JIS", "cp932", ["japanese"]),
    ("EUC-JP", "euc_jp", ["japanese"]),
    ("ISO-2022-JP", "iso2022_jp", ["japanese"]),
    ("GB18030", "gbk", ["chinese_simplified"]),
    ("Big5", "cp950", ["chinese_traditional"]),
    ("EUC-KR", "cp949", ["korean"]),
]
ALL_GROUPS = ["western", "central", "cyrillic", "greek", "turkish", "hebrew", "arabic", "baltic",
              "vietnamese", "thai", "japanese", "chinese_simplified", "chinese_traditional", "korean"]
UNICODE_SETS = [("UTF-8", "utf-8", ALL_GROUPS), ("UTF-8 (BOM)", "utf-8", ALL_GROUPS),
                ("UTF-16 (BOM)", "utf-16", ALL_GROUPS)]
LENGTHS = ("short", "medium", "lyric")


def read_texts():
    """group -> [(part, length, language, text)]"""
    groups = {}
    for path in sorted((HERE / "texts").glob("*.txt")):
        entries = []
        for line in path.read_text(encoding="utf-8").splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            part, kind, language, text = line.split(" ", 3)
            text = unicodedata.normalize("NFC", text)
            if kind == "L":
                length = "lyric"
            elif 3 <= len(text) <= 11:
                length = "short"
            elif 12 <= len(text) <= 40:
                length = "medium"
            else:
                raise SystemExit(f"{path.name}: a title of {len(text)} characters: {text}")
            entries.append((part, length, language, text))
        groups[path.stem] = entries
    return groups


def encode(text, codec):
    """The text's bytes in the set, or None when the set cannot write it. A
    letter that a set writes only as a base letter and combining marks
    (Vietnamese in windows-1258) is written so, as Windows does."""
    if codec == "utf-16":
        return text.encode("utf-16-le").join([b"\xff\xfe", b""])
    try:
        return text.encode(codec)
    except UnicodeEncodeError:
        pass
    out = bytearray()
    for char in text:
        try:
            out += char.encode(codec)
            continue
        except UnicodeEncodeError:
            pass
        parts = unicodedata.normalize("NFD", char)
        for split in range(len(parts), 0, -1):
            try:
                head = unicodedata.normalize("NFC", parts[:split]).encode(codec)
                tail = parts[split:].encode(codec)
            except UnicodeEncodeError:
                continue
            out += head + tail
            break
        else:
            return None
    return bytes(out)


def variable_length(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def midi_file(events):
    """A format-0 file of meta events: [(type, bytes)], 96 ticks apart."""
    track = bytearray()
    for i, (kind, data) in enumerate(events):
        track += variable_length(0 if i == 0 else 96) + bytes([0xFF, kind])
        track += variable_length(len(data)) + data
    track += b"\x00\xff\x2f\x00"
    return (b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") +
            (96).to_bytes(2, "big") + b"MTrk" + len(track).to_bytes(4, "big") + bytes(track))


def make_cases(groups, part):
    """[(file name, set, length, part, [expected texts], [text bytes])]"""
    cases = []
    for name, codec, used in SETS + UNICODE_SETS:
        count = 0
        for group in used:
            for index, (text_part, length, language, text) in enumerate(groups[group]):
                if part != "all" and text_part != part:
                    continue
                if name.startswith("UTF") and index % 3 != 0:
                    continue  # every group, a third of its texts
                pieces = text.split(" ") if length == "lyric" else [text]
                if length == "lyric":
                    pieces = [p + " " for p in pieces[:-1]] + pieces[-1:]
                encoded = [encode(p, codec) for p in pieces]
                if any(e is None for e in encoded) or text.isascii():
                    continue
                count += 1
                file_name = f"{name.replace(' ', '_').replace('(', '').replace(')', '')}-{group}-{index:03}.mid"
                cases.append((file_name, name, length, text_part, pieces, encoded))
    return cases


class Uchardet:
    def __init__(self):
        path = ctypes.util.find_library("uchardet")
        self.lib = ctypes.CDLL(path) if path else None
        if self.lib:
            self.lib.uchardet_new.restype = ctypes.c_void_p
            self.lib.uchardet_get_charset.restype = ctypes.c_char_p
            self.lib.uchardet_get_charset.argtypes = [ctypes.c_void_p]
            self.lib.uchardet_handle_data.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
            self.lib.uchardet_data_end.argtypes = [ctypes.c_void_p]
            self.lib.uchardet_delete.argtypes = [ctypes.c_void_p]

    def guess(self, data):
        handle = self.lib.uchardet_new()
        self.lib.uchardet_handle_data(handle, data, len(data))
        self.lib.uchardet_data_end(handle)
        name = self.lib.uchardet_get_charset(handle).decode()
        self.lib.uchardet_delete(handle)
        return name


class IcuDetector:
    def __init__(self):
        self.lib = None
        for version in range(80, 60, -1):
            try:
                lib = ctypes.CDLL(f"libicui18n.so.{version}")
            except OSError:
                continue
            self.lib, self.suffix = lib, f"_{version}"
            break
        if self.lib:
            self.open = self.fn("ucsdet_open", ctypes.c_void_p, [ctypes.POINTER(ctypes.c_int)])
            self.set_text = self.fn("ucsdet_setText", None, [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                                                              ctypes.POINTER(ctypes.c_int)])
            self.detect = self.fn("ucsdet_detect", ctypes.c_void_p, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)])
            self.get_name = self.fn("ucsdet_getName", ctypes.c_char_p, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)])
            self.close = self.fn("ucsdet_close", None, [ctypes.c_void_p])

    def fn(self, name, restype, argtypes):
        function = getattr(self.lib, name + self.suffix)
        function.restype, function.argtypes = restype, argtypes
        return function

    def guess(self, data):
        status = ctypes.c_int(0)
        detector = self.open(ctypes.byref(status))
        self.set_text(detector, data, len(data), ctypes.byref(status))
        match = self.detect(detector, ctypes.byref(status))
        name = self.get_name(match, ctypes.byref(status)).decode() if match else ""
        self.close(detector)
        return name


# The detectors' names that Python spells otherwise.
PY_NAMES = {"mac-centraleurope": "mac_latin2", "mac-cyrillic": "mac_cyrillic", "uhc": "cp949",
            "tis-620": "cp874", "ibm855": "cp855", "windows-31j": "cp932", "iso-8859-8-i": "iso8859_8"}


def detector_right(name, encoded, expected):
    codec = PY_NAMES.get(name.lower(), name)
    try:
        codecs.lookup(codec)
    except LookupError:
        return False
    for data, text in zip(encoded, expected):
        if codec.lower().replace("_", "-") in ("utf-16", "utf-16le", "utf-16be") and not data.startswith((b"\xff\xfe", b"\xfe\xff")):
            return False
        try:
            decoded = data.decode(codec)
        except (UnicodeDecodeError, LookupError):
            return False
        if unicodedata.normalize("NFC", decoded.lstrip("\ufeff")) != text:
            return False
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--part", choices=("dev", "held", "all"), default="all")
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--results")
    parser.add_argument("--expect")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()

    import json
    cases = make_cases(read_texts(), args.part)
    with tempfile.TemporaryDirectory() as folder:
        for file_name, name, _, _, _, encoded in cases:
            if name == "UTF-8 (BOM)":
                encoded = [b"\xef\xbb\xbf" + e for e in encoded]
            kind = 5 if len(encoded) > 1 else 3
            (Path(folder) / file_name).write_bytes(midi_file([(kind, e) for e in encoded]))
        run = subprocess.run([args.midiscan, "--json", "-e", "auto", folder], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, check=False)
        if run.returncode != 0:
            sys.stderr.write(run.stderr.decode(errors="replace"))
            return 2
        read = defaultdict(list)
        for line in run.stdout.decode("utf-8").splitlines():
            record = json.loads(line)
            # The file's name alone, whichever separator the system writes.
            read[record["file"].replace("\\", "/").rsplit("/", 1)[-1]].append(record["text"])

    peers = [] if args.no_peers else [("uchardet", Uchardet()), ("ICU", IcuDetector())]
    peers = [(label, peer) for label, peer in peers if peer.lib]
    columns = ["midiscan"] + [label for label, _ in peers]
    # (part, set, length) -> [right per column..., count]
    table = defaultdict(lambda: [0] * (len(columns) + 1))
    results = []
    for file_name, name, length, part, pieces, encoded in cases:
        right = [read.get(file_name) == pieces]
        joined = b"\n".join(b"\xef\xbb\xbf" + e if name == "UTF-8 (BOM)" else e for e in encoded)
        for _, peer in peers:
            right.append(detector_right(peer.guess(joined), encoded, pieces))
        row = table[(part, name, length)]
        for i, value in enumerate(right):
            row[i] += value
        row[-1] += 1
        results.append(f"{file_name} {'right' if right[0] else 'wrong'}")
        if args.verbose and not right[0]:
            print(f"wrong: {file_name} {name} {length}: {pieces} -> {read.get(file_name)}")

    parts = ["dev", "held"] if args.part == "all" else [args.part]
    print(f"Files right, of the files made: {' / '.join(columns)}. "
          "! where midiscan is under its goal (85% of the titles of 3 to 11 characters, 95% of the "
          "longer texts) or not ahead of every detector (unless all are right).\n")
    groups = [("3-11", ("short",)), ("12+", ("medium", "lyric"))]
    print("| set | " + " | ".join(f"{part} {label}" for part in parts for label, _ in groups) + " |")
    print("|" + " --- |" * (1 + len(parts) * len(groups)))

    def cell(rows, goal):
        row = [sum(r[i] for r in rows) for i in range(len(columns) + 1)]
        if not row[-1]:
            return "-"
        ours, count = row[0], row[-1]
        flag = "" if ours >= goal * count and all(ours > r or ours == count for r in row[1:-1]) else " !"
        return f"{count}: " + " / ".join(str(v) for v in row[:-1]) + flag

    for name, _, _ in SETS + UNICODE_SETS:
        cells = []
        for part in parts:
            for label, lengths in groups:
                rows = [table[(part, name, length)] for length in lengths if (part, name, length) in table]
                cells.append(cell(rows, 0.85 if label == "3-11" else 0.95))
        print(f"| {name} | " + " | ".join(cells) + " |")
    print("\nBy length, every set together: per cent right, " + " / ".join(columns) + ".\n")
    print("| part | " + " | ".join(LENGTHS) + " |")
    print("| --- |" + " --- |" * len(LENGTHS))
    for part in parts:
        cells = []
        for length in LENGTHS:
            rows = [row for (p, _, l), row in table.items() if p == part and l == length]
            total = [sum(r[i] for r in rows) for i in range(len(columns) + 1)]
            cells.append(f"{total[-1]}: " + " / ".join(f"{100 * v / total[-1]:.1f}%" for v in total[:-1])
                         if total[-1] else "-")
        print(f"| {part} | " + " | ".join(cells) + " |")

    if args.results:
        Path(args.results).write_text("\n".join(results) + "\n", encoding="utf-8")
    if args.expect:
        expected = Path(args.expect).read_text(encoding="utf-8").splitlines()
        if expected != results:
            for old, new in zip(expected, results):
                if old != new:
                    print(f"changed: {old} -> {new}")
            if len(expected) != len(results):
                print(f"{len(expected)} files expected, {len(results)} made")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
