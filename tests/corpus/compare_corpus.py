#!/usr/bin/env python3
"""Runs miditext and midicsv over every file of the corpus and compares
miditext's listing and exit status with the text events that midicsv reports.

Each file is first scanned (smf_scan.py): a file on which the two programs'
rules part is classed by the reason and not run at all. Every other file must
agree byte for byte: midicsv's text records decoded back to bytes with "?"
for each byte outside 0x20-0x7E, its status 0 for our 0 and its status 2
(the file is not readable) for our 1.

Exit status: 0 when every compared file agrees, 1 otherwise, 77 (skipped)
when the corpus or midicsv is absent.
"""

import argparse
import concurrent.futures
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
from collections import Counter
from dataclasses import dataclass
from pathlib import Path
from typing import List, Optional

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
import midicsv_text  # noqa: E402
import smf_scan  # noqa: E402

SKIP = 77
SUFFIXES = {".mid", ".midi", ".kar", ".rmi", ".smf"}
TIME_LIMIT = 20  # seconds, for each run of either program
# midicsv runs away on some malformed files, writing gigabytes; a real
# listing is never more than a few dozen bytes per input byte.
OUTPUT_LIMIT_BASE = 64 << 20
OUTPUT_LIMIT_PER_BYTE = 64


@dataclass
class Result:
    path: str
    size: int
    reason: Optional[str] = None          # set when the file is classed
    context: str = ""                     # the bytes that show the reason
    problem: Optional[str] = None         # set when a compared file disagrees


def show_bytes(data: bytes, departure: smf_scan.Departure) -> str:
    """The departing bytes in brackets, with a few bytes on either side."""
    start, end = departure.offset, departure.offset + min(departure.length, 16)
    before = data[max(0, start - 6):start]
    after = data[end:end + 6]
    shown = data[start:end].hex(" ") or "end of file"
    text = f"at {start}: " + (before.hex(" ") + " " if before else "")
    text += "[" + shown + ("..." if departure.length > 16 else "") + "]"
    return text + (" " + after.hex(" ") if after else "")


def first_difference(ours: bytes, theirs: bytes) -> str:
    ours_lines, their_lines = ours.split(b"\n"), theirs.split(b"\n")
    for number, (a, b) in enumerate(zip(ours_lines, their_lines), 1):
        if a != b:
            return f"line {number}: miditext {a[:200]!r}, midicsv {b[:200]!r}"
    return (f"miditext writes {len(ours_lines) - 1} lines, "
            f"midicsv has {len(their_lines) - 1} text events")


def limit_midicsv(size: int):
    def apply():
        limit = OUTPUT_LIMIT_BASE + OUTPUT_LIMIT_PER_BYTE * size
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


def run_midicsv(midicsv: str, path: str, size: int):
    """(status, csv bytes), or None when it ran past a limit."""
    with tempfile.TemporaryFile() as out:
        try:
            proc = subprocess.run([midicsv, path], stdout=out, stderr=subprocess.DEVNULL,
                                  stdin=subprocess.DEVNULL, timeout=TIME_LIMIT,
                                  preexec_fn=limit_midicsv(size))
        except subprocess.TimeoutExpired:
            return None
        if proc.returncode == -signal.SIGXFSZ:
            return None
        out.seek(0)
        return proc.returncode, out.read()


def check_file(path: str, miditext: str, midicsv: str) -> Result:
    data = Path(path).read_bytes()
    result = Result(path, len(data))
    departure = smf_scan.classify(data)
    if departure:
        result.reason, result.context = departure.reason, show_bytes(data, departure)
        return result

    oracle = run_midicsv(midicsv, path, len(data))
    if oracle is None:
        result.reason = "midicsv-did-not-finish"
        result.context = f"no result within {TIME_LIMIT} s and the output limit"
        return result
    their_status, csv = oracle
    expected_status = {0: 0, 2: 1}.get(their_status)
    if expected_status is None:
        result.problem = f"midicsv ended with status {their_status}"
        return result
    try:
        expected = midicsv_text.listing(midicsv_text.text_events(csv))
    except ValueError as error:
        result.problem = f"midicsv's listing cannot be read: {error}"
        return result

    try:
        ours = subprocess.run([miditext, path], capture_output=True,
                              stdin=subprocess.DEVNULL, timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        result.problem = f"miditext did not finish within {TIME_LIMIT} s"
        return result
    problems = []
    if ours.stdout != expected:
        problems.append(first_difference(ours.stdout, expected))
    if ours.returncode != expected_status:
        problems.append(f"miditext status {ours.returncode}, midicsv {their_status} "
                        f"(expected {expected_status})")
    if ours.stderr:
        problems.append(f"miditext wrote to standard error: {ours.stderr[:200]!r}")
    result.problem = "; ".join(problems) or None
    return result


def corpus_files(corpus: Path) -> List[str]:
    return sorted(str(p) for p in corpus.rglob("*")
                  if p.is_file() and p.suffix.lower() in SUFFIXES)


def summary(results: List[Result], corpus: Path) -> List[str]:
    compared = [r for r in results if r.reason is None]
    disagreeing = [r for r in compared if r.problem]
    classed = Counter(r.reason for r in results if r.reason)
    lines = [f"files: {len(results)} under {corpus}",
             f"compared: {len(compared)}",
             f"agreeing: {len(compared) - len(disagreeing)}",
             f"disagreeing: {len(disagreeing)}",
             f"classed: {sum(classed.values())}"]
    lines += [f"  {reason}: {classed[reason]}" for reason in smf_scan.REASONS if classed[reason]]
    return lines


def markdown(results: List[Result], corpus: Path) -> str:
    out = ["# Corpus agreement with midicsv", "",
           "Written by `compare_corpus.py --markdown` (the test `corpus_agrees_with_midicsv`",
           "runs the same comparison); the summary of the last run:", "",
           "```", *summary(results, corpus), "```", "",
           "A compared file agrees when miditext's output is, byte for byte, midicsv's text",
           "records (meta types 0x01-0x0F) decoded and with \"?\" for every byte outside",
           "0x20-0x7E, and miditext's status is 0 where midicsv's is 0 and 1 where midicsv's is 2.",
           "",
           "Compared although malformed, since both programs read them by the same rules: a",
           "file that does not begin with \"MThd\" (the RIFF-wrapped RMID files among them) or",
           "that has another chunk where a track is expected, on which both fail at the same",
           "place after the same lines; bytes and chunks after the last announced track, which",
           "neither reads; a header length below 6, after which both read the first track tag",
           "right behind the sixth field byte; an empty track chunk; and a delta time of 5 bytes",
           "or more, which both read over the same bytes and whose value is never listed.", "",
           "Every other departure of midicsv from our reader's rules is found by the scanner",
           "(`smf_scan.py`) from the file's bytes alone, before either program runs; the first",
           "one in file order classes the file, which is then not compared. One line per reason:",
           "how many files, the smallest such file of the corpus, and its bytes (offset in the",
           "file, the bytes that show the reason in brackets).", "",
           "| reason | files | what differs | example | bytes |", "|---|---|---|---|---|"]
    by_reason = {}
    for r in results:
        if r.reason and (r.reason not in by_reason or
                         (r.size, r.path) < (by_reason[r.reason].size, by_reason[r.reason].path)):
            by_reason[r.reason] = r
    counts = Counter(r.reason for r in results if r.reason)
    for reason, description in smf_scan.REASONS.items():
        if reason in by_reason:
            example = by_reason[reason]
            name = os.path.relpath(example.path, corpus).replace("|", "\\|")
            out.append(f"| `{reason}` | {counts[reason]} | {description} | `{name}` "
                       f"| `{example.context}` |")
    unused = [reason for reason in smf_scan.REASONS if reason not in by_reason]
    if unused:
        out += ["", "Reasons the scanner knows that no file of this run has: "
                + ", ".join(f"`{reason}`" for reason in unused) + "."]
    return "\n".join(out) + "\n"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--miditext", required=True, help="the built miditext")
    parser.add_argument("--corpus", required=True, help="the corpus folder")
    parser.add_argument("--midicsv", default=shutil.which("midicsv"), help="midicsv to run")
    parser.add_argument("--jobs", type=int, default=min(3, os.cpu_count() or 1))
    parser.add_argument("--markdown", help="also write the summary and reasons to this file")
    args = parser.parse_args()

    corpus = Path(args.corpus)
    if not corpus.is_dir():
        print(f"skipped: no corpus at {corpus}")
        return SKIP
    if not args.midicsv:
        print("skipped: midicsv is not installed (Debian package midicsv)")
        return SKIP
    files = corpus_files(corpus)
    if not files:
        print(f"skipped: no MIDI files under {corpus}")
        return SKIP

    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        results = list(pool.map(check_file, files, [args.miditext] * len(files),
                                [args.midicsv] * len(files), chunksize=8))

    print("\n".join(summary(results, corpus)))
    disagreeing = [r for r in results if r.reason is None and r.problem]
    for r in disagreeing:
        print(f"DISAGREES {os.path.relpath(r.path, corpus)}: {r.problem}")
    if args.markdown:
        Path(args.markdown).write_text(markdown(results, corpus))
    return 1 if disagreeing else 0


if __name__ == "__main__":
    sys.exit(main())
