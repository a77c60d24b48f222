#!/usr/bin/env python3
"""Runs midiscan --lrc over the real-world corpus and checks each file's LRC
against midiscan's own readings of the same file: the words and lines of
--lyrics, the title from its records, and every time against the seconds of
the record it stands for.

For each file with lyrics (those that --lyrics names when given them all):
  - --lrc=words, its time tags taken out and its full-width brackets read
    as brackets, is --lyrics line for line, after a first line [ti:TITLE]
    where the file has a title (the first text or track name that begins
    @T, else the first track's name) and [ar:ARTIST] where it has a second
    @T text; each empty line of the lyrics (a verse break) is a time alone,
    no earlier than the syllable before it and no later than the next line;
  - --lrc is --lrc=words without its <mm:ss.xx> tags;
  - each line begins [mm:ss.xx], the time of its first <mm:ss.xx> tag;
  - the <mm:ss.xx> tags, in order, stand for text and lyric records of the
    file (--json) in file order: each tag's syllable is in the record's text
    and its time is the record's seconds rounded down to hundredths.
A file whose records have no seconds gets no times at all.
--lrc --output-dir over the corpus folder writes one file per input with
lyrics, and a second run without --force replaces none and reports each.

Exit status: 0 when every file agrees, 1 otherwise, 77 (skipped) when the
corpus is absent.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "corpus"))
import compare_corpus  # noqa: E402

SKIP = 77
LINE_TIME = re.compile(r"\[(\d{2,}):(\d\d)\.(\d\d)\]")
WORD_TIME = re.compile(r"<(\d{2,}):(\d\d)\.(\d\d)>")
HEADING = re.compile(r"^==> (.*) <==$")


def hundredths(match):
    minutes, seconds, fraction = (int(g) for g in match.groups())
    return (minutes * 60 + seconds) * 100 + fraction


def label(path: str) -> str:
    """A path as midiscan writes it in a ==> line (the corpus's are plain)."""
    return path.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def midiscan(binary, *args):
    proc = subprocess.run([binary, *args], capture_output=True, stdin=subprocess.DEVNULL, timeout=600)
    return proc.returncode, proc.stdout.decode("utf-8"), proc.stderr.decode("utf-8", "replace")


def plain(text: str, keep: str = "\t") -> str:
    """A text as a line of lyrics shows it: no controls (C0 but tab, DEL, C1)."""
    return "".join(c for c in text if c in keep or not (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F))


def title_of(records):
    """(title, artist): the first and second text or track name that begin
    @T, the mark taken off; else the first track's name, and no artist."""
    marked = [r["text"][2:] for r in records if r["type"] in (1, 3) and r["text"].startswith("@T")][:2]
    if marked:
        chosen = marked[0]
    else:
        chosen = next((r["text"] for r in records if r["type"] == 3 and r["track"] == 0), "")
    artist = marked[1] if len(marked) > 1 else ""
    return plain(chosen, keep="").strip(" "), plain(artist, keep="").strip(" ")


# LRC writes the brackets of a text in their full-width forms.
FULL_WIDTH = str.maketrans({"\uFF3B": "[", "\uFF3D": "]", "\uFF1C": "<", "\uFF1E": ">"})


def floors(seconds: Decimal):
    """The hundredths that a time printed as `seconds` may round down to: a
    double a hair off a whole hundredth may stand for a time either side."""
    scaled = seconds * 100
    whole = int(scaled)
    near = {whole}
    if scaled - whole < Decimal("1e-6"):
        near.add(whole - 1)
    if whole + 1 - scaled < Decimal("1e-6"):
        near.add(whole + 1)
    return near


def check_file(binary: str, path: str):
    """None, or what is wrong with the file's LRC."""
    _, lyrics, _ = midiscan(binary, "--lyrics", "--", path)
    _, words, _ = midiscan(binary, "--lrc=words", "--", path)
    _, lines, _ = midiscan(binary, "--lrc", "--", path)
    _, listing, _ = midiscan(binary, "--json", "--", path)
    records = [json.loads(line, parse_float=Decimal) for line in listing.splitlines()]

    if WORD_TIME.sub("", words) != lines:
        return "--lrc is not --lrc=words without its syllable times"
    got = words.split("\n")[:-1]
    want = lyrics.split("\n")[:-1]
    title, artist = title_of(records)
    for tag, value in (("ti", title), ("ar", artist)):
        if value:
            if not got or got[0].translate(FULL_WIDTH) != f"[{tag}:{value}]":
                return f"the line {got[0] if got else None!r} is not [{tag}:{value}]"
            got = got[1:]
    if len(got) != len(want):
        return f"{len(got)} lines of LRC against {len(want)} of lyrics"

    timed = records and records[0]["seconds"] is not None
    sung = [r for r in records if r["type"] in (1, 5)]
    next_record = 0
    last_syllable = None  # the hundredths of the last syllable before a break
    for number, (have, line) in enumerate(zip(got, want), 1):
        if not line:
            # A verse break: timed between the last syllable and the next line.
            if not timed:
                if have:
                    return f"line {number}: {have!r} where the lyrics have an empty line"
                continue
            stamp = LINE_TIME.fullmatch(have)
            following = LINE_TIME.match(got[number]) if number < len(got) else None
            if (not stamp or not following or hundredths(stamp) > hundredths(following)
                    or (last_syllable is not None and hundredths(stamp) < last_syllable)):
                return f"line {number}: the verse break {have!r} is not timed between its lines"
            continue
        if not timed:
            if have != line:
                return f"line {number}: {have!r}, not {line!r}, in a file without times"
            continue
        start = LINE_TIME.match(have)
        if not start:
            return f"line {number}: {have!r} begins with no [mm:ss.xx]"
        body = have[start.end():]
        if WORD_TIME.sub("", body).translate(FULL_WIDTH) != line:
            return f"line {number}: {body!r} is not {line!r} with times"
        tags = list(WORD_TIME.finditer(body))
        if not tags or hundredths(tags[0]) != hundredths(start):
            return f"line {number}: its time is not its first syllable's"
        for k, tag in enumerate(tags):
            syllable = body[tag.end():tags[k + 1].start() if k + 1 < len(tags) else len(body)]
            syllable = syllable.strip().translate(FULL_WIDTH)
            cs = hundredths(tag)
            last_syllable = cs
            while next_record < len(sung) and not (
                    syllable in plain(sung[next_record]["text"]) and cs in floors(sung[next_record]["seconds"])):
                next_record += 1
            # The record matched stays the next one to try: part of a
            # syllable may end a line and the rest begin the next.
            if next_record == len(sung):
                return f"line {number}: no record after the last one matched holds {syllable!r} at {tag.group()}"
    return None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--jobs", type=int, default=min(3, os.cpu_count() or 1))
    args = parser.parse_args()

    corpus = Path(args.corpus)
    files = compare_corpus.corpus_files(corpus) if corpus.is_dir() else []
    if not files:
        print(f"skipped: no MIDI files under {corpus}")
        return SKIP

    # All files in one run each: the same files named, with the same reports.
    problems = {}
    named = {}
    for option in ("--lyrics", "--lrc"):
        status, out, err = midiscan(args.midiscan, option, "--", *files)
        named[option] = ([m.group(1) for m in map(HEADING.match, out.splitlines()) if m], status, err)
    if named["--lyrics"] != named["--lrc"]:
        problems["(all files)"] = "--lrc names other files, or reports otherwise, than --lyrics"
    by_label = {label(p): p for p in files}
    sung = [by_label.get(name) for name in named["--lyrics"][0]]
    if None in sung:
        problems["(all files)"] = "--lyrics names a file that was not given"
    sung = [p for p in sung if p]

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for path, problem in zip(sung, pool.map(lambda p: check_file(args.midiscan, p), sung)):
            if problem:
                problems[path] = problem

    # --output-dir: one file per input with lyrics; a second run replaces none.
    with tempfile.TemporaryDirectory() as scratch:
        target = Path(scratch) / "lrc"
        midiscan(args.midiscan, "--lrc", f"--output-dir={target}", "--", str(corpus))
        written = sorted(p for p in target.rglob("*") if p.is_file())
        if len(written) != len(sung):
            problems["(--output-dir)"] = f"{len(written)} files written for {len(sung)} inputs with lyrics"
        for p in written:
            p.write_bytes(b"kept")
        _, out, err = midiscan(args.midiscan, "--lrc", f"--output-dir={target}", "--", str(corpus))
        if out or err.count(": File exists\n") != len(written) or any(p.read_bytes() != b"kept" for p in written):
            problems["(--output-dir)"] = "a second run without --force replaced a file, or did not say so"

    print(f"files: {len(files)} under {corpus}")
    print(f"with lyrics: {len(sung)}")
    print(f"disagreeing: {len(problems)}")
    for path, problem in sorted(problems.items()):
        print(f"DISAGREES {os.path.relpath(path, corpus) if path in by_label.values() else path}: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
