#!/usr/bin/env python3
"""Runs midiscan -e latin1 --json --hex (with --strict, or without it: running
status across meta-events and sysex, which midicsv reads so too) over the
real-world corpus and checks every record against midicsv, the independent MIDI-to-CSV converter that the
corpus test of miditext uses, read by the same rules (smf_scan.py).

midiscan skips bytes ahead of the header tag, when the tag begins within the
first 64 KiB, so each file is given to midicsv from its first "MThd" on. A
file whose reading by the two rule sets can part (smf_scan classes it) is not
compared. Every other file must agree record by record (track, tick, type and
data bytes, in order), and where midicsv fails the file, midiscan must fail it
after the same records with the reader's message for that fault:
  no "MThd" in the first 64 KiB   not a MIDI file (no MThd header in its first 64 KiB)
  "Track N header is invalid."    expecting MTrk
Its --summary record must agree too: the status and message, the header's
fields, the count of texts, ASCII or ISO-8859-1 (empty for no texts), and the
seconds of the latest track end on midicsv's ticks and tempo events (every
track's, merged in tick order, in formats 0 and 1; the first track's with
--strict).

Exit status: 0 when every compared file agrees, 1 otherwise, 77 (skipped)
when the corpus or midicsv is absent.
"""

import argparse
import concurrent.futures
from fractions import Fraction
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import Counter
from pathlib import Path

sys.dont_write_bytecode = True
CORPUS_TOOLS = Path(__file__).resolve().parent.parent / "corpus"
sys.path.insert(0, str(CORPUS_TOOLS))
import compare_corpus  # noqa: E402
import midicsv_text  # noqa: E402
import smf_scan  # noqa: E402

SKIP = 77
MOST_LEADING_BYTES = 1 << 16  # where the header tag may begin, at most
BATCH = 200  # files per midiscan process
_TEXT_RECORDS = {
    b"Text_t": 1, b"Copyright_t": 2, b"Title_t": 3, b"Instrument_name_t": 4,
    b"Lyric_t": 5, b"Marker_t": 6, b"Cue_point_t": 7,
}
_TRACK_HEADER_INVALID = re.compile(rb"Track \d+ header is invalid")


def midicsv_records(csv: bytes):
    """(track from 0, tick, type, data) of every text event."""
    records = []
    for line in csv.split(b"\n"):
        fields = line.split(b", ", 3)
        if len(fields) < 4:
            continue
        track, tick, record, rest = int(fields[0]) - 1, int(fields[1]), fields[2], fields[3]
        if record in _TEXT_RECORDS:
            records.append((track, tick, _TEXT_RECORDS[record],
                            midicsv_text.decode_string(rest)))
        elif record == b"Unknown_meta_event":
            numbers = [int(n) for n in rest.split(b", ")]
            if 0x08 <= numbers[0] <= 0x0F:
                records.append((track, tick, numbers[0], bytes(numbers[2:])))
    return records


def midicsv_summary(csv: bytes, strict: bool):
    """(format, tracks, division, seconds or None) of a listing: the
    seconds of the latest track end, on the tempo map midiscan uses: in
    formats 0 and 1 the tempo events of every track in tick order (at one
    tick, the later track's last), or the first track's alone with --strict;
    in any other format each track's own."""
    header, ends, tempos = None, {}, {}
    for line in csv.split(b"\n"):
        fields = line.split(b", ")
        if len(fields) < 3:
            continue
        track, tick, record = int(fields[0]), int(fields[1]), fields[2]
        if record == b"Header":
            header = [int(n) for n in fields[3:6]]
        elif record == b"End_track":
            ends[track] = tick
        elif record == b"Tempo":
            tempos.setdefault(track, []).append((tick, int(fields[3])))
    if header is None:
        return None
    form, count, division = header[0], header[1], header[2] & 0xFFFF

    def seconds(track, tick):
        if division & 0x8000:
            fps, per_frame = 256 - (division >> 8), division & 0xFF
            if per_frame == 0:
                return None
            return Fraction(tick * 100, 2997 * per_frame) if fps == 29 else Fraction(tick, fps * per_frame)
        if division == 0:
            return None
        at, time, tempo = 0, Fraction(0), 500000
        if form not in (0, 1):
            changes = tempos.get(track, [])
        elif strict:
            changes = tempos.get(1, [])
        else:
            changes = sorted((c for t in sorted(tempos) for c in tempos[t]), key=lambda c: c[0])
        for change, value in changes:
            if change > tick:
                break
            time += Fraction((change - at) * tempo, division * 10**6)
            at, tempo = change, value
        return time + Fraction((tick - at) * tempo, division * 10**6)

    times = [t for t in (seconds(track, tick) for track, tick in ends.items()) if t is not None]
    return form, count, division, (max(times) if times else None)


def expected_reading(path: str, midicsv: str, strict: bool):
    """('classed', reason) or ('compare', records, message or None), or
    ('problem', text)."""
    data = Path(path).read_bytes()
    start = data.find(b"MThd")
    if start < 0 or start > MOST_LEADING_BYTES:
        return ("compare", [], "not a MIDI file (no MThd header in its first 64 KiB)", None)
    data = data[start:]
    departure = smf_scan.classify(data, keep_running_status=not strict)
    if departure:
        return ("classed", departure.reason)
    with tempfile.NamedTemporaryFile(suffix=".mid") as copy:
        if start > 0:
            copy.write(data)
            copy.flush()
        source = copy.name if start > 0 else path
        oracle = run_midicsv(midicsv, source, len(data))
    if oracle is None:
        return ("classed", "midicsv-did-not-finish")
    status, csv, error = oracle
    try:
        records = midicsv_records(csv)
        summary = midicsv_summary(csv, strict)
    except ValueError as problem:
        return ("problem", f"midicsv's listing cannot be read: {problem}")
    if status == 0:
        return ("compare", records, None, summary)
    if status == 2 and _TRACK_HEADER_INVALID.search(error):
        return ("compare", records, "expecting MTrk", summary)
    return ("problem", f"midicsv ended with status {status}: {error[:200]!r}")


def run_midiscan(midiscan: str, paths, strict: bool):
    """{path: [records]}, {path: message}, status."""
    options = ["--strict"] if strict else []
    proc = subprocess.run([midiscan, *options, "-e", "latin1", "--json", "--hex", "--", *paths],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    records = {p: [] for p in paths}
    for line in proc.stdout.splitlines():
        r = json.loads(line)
        records[r["file"]].append((r["track"], r["tick"], r["type"],
                                   bytes.fromhex(r["hex"])))
    messages = {}
    for line in proc.stderr.decode("utf-8", "replace").splitlines():
        for p in paths:
            prefix = f"midiscan: {p}: "
            if line.startswith(prefix):
                messages[p] = line[len(prefix):]
                break
        else:
            messages.setdefault("", line)
    return records, messages, proc.returncode


def run_summary(midiscan: str, paths, strict: bool):
    """{path: --summary record as a dict}."""
    options = ["--strict"] if strict else []
    proc = subprocess.run([midiscan, *options, "-e", "latin1", "--summary", "--json", "--", *paths],
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    return {r["file"]: r for r in map(json.loads, proc.stdout.splitlines())}


def summary_problem(got, records, message, summary):
    """What is wrong with midiscan's --summary record, or None."""
    if got is None:
        return "no --summary record"
    want = {"status": "malformed" if message else "ok", "message": message or "",
            "texts": len(records),
            "encoding": ("" if not records else
                         "ISO-8859-1" if any(b >= 0x80 for r in records for b in r[3]) else "ASCII")}
    if summary is not None:
        want.update(zip(("format", "tracks", "division"), summary[:3]))
    for key, value in want.items():
        if got[key] != value:
            return f"--summary {key} {got[key]!r}, expected {value!r}"
    seconds = summary[3] if summary is not None else None
    if (got["seconds"] is None) != (seconds is None) or (
            seconds is not None and abs(got["seconds"] - float(seconds)) > 1e-9 * max(1, float(seconds))):
        return f"--summary seconds {got['seconds']!r}, expected {float(seconds) if seconds else None!r}"
    return None


def run_midicsv(midicsv: str, path: str, size: int):
    """(status, csv bytes, error bytes), or None past a limit."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        try:
            proc = subprocess.run([midicsv, path], stdout=out, stderr=err,
                                  stdin=subprocess.DEVNULL, timeout=compare_corpus.TIME_LIMIT,
                                  preexec_fn=compare_corpus.limit_midicsv(size))
        except subprocess.TimeoutExpired:
            return None
        if proc.returncode < 0:
            return None
        out.seek(0)
        err.seek(0)
        return proc.returncode, out.read(), err.read()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--midicsv", default=shutil.which("midicsv"))
    parser.add_argument("--jobs", type=int, default=min(3, os.cpu_count() or 1))
    parser.add_argument("--strict", action="store_true",
                        help="run midiscan --strict, which ends running status at meta-events "
                             "and sysex (by default it goes on across them, as midicsv reads it)")
    args = parser.parse_args()

    corpus = Path(args.corpus)
    if not corpus.is_dir() or not args.midicsv:
        print(f"skipped: no corpus at {corpus}" if not corpus.is_dir()
              else "skipped: midicsv is not installed (Debian package midicsv)")
        return SKIP
    files = compare_corpus.corpus_files(corpus)
    if not files:
        print(f"skipped: no MIDI files under {corpus}")
        return SKIP

    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        expected = dict(zip(files, pool.map(expected_reading, files, [args.midicsv] * len(files),
                                            [args.strict] * len(files), chunksize=8)))
    compared = [p for p in files if expected[p][0] == "compare"]
    problems = {p: expected[p][1] for p in files if expected[p][0] == "problem"}
    classed = Counter(expected[p][1] for p in files if expected[p][0] == "classed")

    # midiscan reads every file, the classed ones too (they must not upset
    # it: a status of 0 or 1, and on standard error only its own messages).
    records, messages, summaries = {}, {}, {}
    for i in range(0, len(files), BATCH):
        batch = files[i:i + BATCH]
        got, said, status = run_midiscan(args.midiscan, batch, args.strict)
        summaries.update(run_summary(args.midiscan, batch, args.strict))
        records.update(got)
        messages.update(said)
        if status not in (0, 1):
            problems[batch[0]] = f"midiscan ended with status {status} on its batch"
        elif status != (1 if any(p in said for p in batch) else 0):
            problems[batch[0]] = f"midiscan's status {status} does not match its messages"
    if "" in messages:
        problems["(standard error)"] = f"midiscan wrote {messages['']!r}"

    record_count = 0
    for p in compared:
        _, want, message, summary = expected[p]
        have = records.get(p, [])
        record_count += len(have)
        if have != want:
            first = next((n for n, (a, b) in enumerate(zip(have, want)) if a != b),
                         min(len(have), len(want)))
            problems[p] = (f"record {first + 1}: midiscan "
                           f"{have[first] if first < len(have) else 'none'}, midicsv "
                           f"{want[first] if first < len(want) else 'none'}")
        elif messages.get(p) != message:
            problems[p] = f"midiscan says {messages.get(p)!r}, expected {message!r}"
        elif problem := summary_problem(summaries.get(p), want, message, summary):
            problems[p] = problem

    failing = [p for p in compared if expected[p][2]]
    print(f"files: {len(files)} under {corpus}")
    wrapped = sum(1 for p in compared
                  if Path(p).read_bytes().find(b"MThd") > 0)
    print(f"compared: {len(compared)} ({len(failing)} failing, {wrapped} read past bytes ahead "
          f"of the header)")
    print(f"records compared: {record_count}")
    print(f"agreeing: {len(compared) - len([p for p in problems if p in expected])}")
    print(f"disagreeing: {len(problems)}")
    print(f"classed: {sum(classed.values())}")
    for reason in list(smf_scan.REASONS) + ["midicsv-did-not-finish"]:
        if classed[reason]:
            print(f"  {reason}: {classed[reason]}")
    for p, problem in sorted(problems.items()):
        print(f"DISAGREES {os.path.relpath(p, corpus) if p in expected else p}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
