#!/usr/bin/env python3
"""Reads midiscan's LRC with two independent LRC readers, the npm packages
clrc and lrc-kit, and checks that each takes every line as meant: the title
and artist tags as such, every lyric line (verse breaks too, as empty lines)
at its time with its text whole, and, with --lrc=words, each syllable as a
word of its own. The files: hand-made ones whose texts look like tags, and
every corpus file with lyrics.

Exit status: 0 when both readers agree with every line, 1 otherwise, 77
(skipped) when node or either package is absent (install them with
`npm install --prefix DIR clrc lrc-kit`, DIR the folder given).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "corpus"))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "support"))
import compare_corpus  # noqa: E402
import smf_bytes  # noqa: E402

SKIP = 77
LINE = re.compile(r"\[(\d{2,}):(\d\d)\.(\d\d)\](.*)")
WORD = re.compile(r"<(\d{2,}):(\d\d)\.(\d\d)>")
TAG = re.compile(r"\[(ti|ar):(.*)\]")


def fixtures(folder: Path):
    """Files whose lyrics hold what LRC readers take for tags."""
    def lyric(delta, text):
        return smf_bytes.meta(delta, 5, text.encode())
    songs = {
        "tags.mid": [smf_bytes.meta(0, 3, b"[ti:Not a tag]"),
                     lyric(0, "[SOLO]") + lyric(96, "/[00:01.00]") + lyric(96, "/<00:02.00>word")
                     + lyric(96, "/a<b [c] d>e ") + lyric(96, "<3") + lyric(96, "\\after [break]")],
        "karaoke.kar": [smf_bytes.meta(0, 1, b"@KMIDI KARAOKE FILE") + smf_bytes.meta(0, 1, b"@T<Title>")
                        + smf_bytes.meta(0, 1, b"@T[Artist]"),
                        smf_bytes.meta(0, 1, b"@LENGL") + smf_bytes.meta(0, 1, b"\\[Intro]")
                        + smf_bytes.meta(96, 1, b"/one ") + smf_bytes.meta(96, 1, b"two")],
    }
    paths = []
    for name, tracks in songs.items():
        path = folder / name
        end = smf_bytes.meta(0, 0x2F, b"")
        path.write_bytes(smf_bytes.smf(*(smf_bytes.mtrk(t + end) for t in tracks)))
        paths.append(str(path))
    return paths


def centiseconds(match):
    minutes, seconds, fraction = (int(g) for g in match.groups()[:3])
    return (minutes * 60 + seconds) * 100 + fraction


def expected(lrc: str):
    """(tags, lines): the [ti:]/[ar:] values, and each timed line as
    (hundredths, text without word tags, [syllables])."""
    tags, lines = {}, []
    for raw in lrc.split("\n"):
        if not raw or raw.startswith("==> "):
            continue
        tag = TAG.fullmatch(raw)
        if tag and not LINE.match(raw):
            tags[tag.group(1)] = tag.group(2)
            continue
        line = LINE.fullmatch(raw)
        if not line:
            raise ValueError(f"not an LRC line: {raw!r}")
        body = line.group(4)
        words = [w.strip() for w in WORD.split(body)[4::4]] if WORD.search(body) else []
        lines.append((centiseconds(line), WORD.sub("", body), [w for w in words if w], body))
    return tags, lines


def check(reading, lrc: str, words: bool):
    """None, or how a reader parted from the LRC."""
    tags, lines = expected(lrc)
    clrc = [line for line in reading["clrc"] if line["type"] != "invalid"]
    meta = {line["key"]: line["value"] for line in clrc if line["type"] == "metadata"}
    if meta != tags:
        return f"clrc reads the tags {meta}, not {tags}"
    timed = [line for line in clrc if line["type"] == "lyric"]
    if len(timed) != len(lines):
        return f"clrc reads {len(timed)} lyric lines, not {len(lines)}"
    for got, (cs, text, _, _) in zip(timed, lines):
        # clrc keeps word tags in the text; it is the line's time that counts.
        if got["ms"] != cs * 10 or (not words and got["content"] != text):
            return f"clrc reads {got['ms']} ms {got['content']!r} for {cs * 10} ms {text!r}"
    kit = reading["kit"]
    info = {k: v for k, v in kit["info"].items() if k in ("ti", "ar")}
    if info != tags:
        return f"lrc-kit reads the tags {info}, not {tags}"
    if len(kit["lyrics"]) != len(lines):
        return f"lrc-kit reads {len(kit['lyrics'])} lyric lines, not {len(lines)}"
    for got, (cs, text, syllables, body) in zip(kit["lyrics"], lines):
        # lrc-kit reads no word tags on a line at 0 s (it takes the time 0
        # for none): there it keeps the line as written.
        untagged = words and cs == 0
        want = body.strip() if untagged else text.strip()
        have = got["content"]
        if words:
            # lrc-kit drops a word of white space alone, and where two words
            # join, the white space that begins the second after a space:
            # the words' other characters are compared.
            have, want = "".join(have.split()), "".join(want.split())
        if round(got["ts"] * 100) != cs or have != want:
            return f"lrc-kit reads {got['ts']} s {got['content']!r} for {cs / 100} s {text.strip()!r}"
        if words and not untagged and [w.strip() for w in got["words"] if w.strip()] != syllables:
            return f"lrc-kit reads the words {got['words']} for {syllables}"
    return None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--readers", required=True, help="the folder the npm packages are installed in")
    parser.add_argument("--corpus")
    args = parser.parse_args()
    node = shutil.which("node") or shutil.which("nodejs")
    modules = Path(args.readers) / "node_modules"
    if node is None or not (modules / "clrc").is_dir() or not (modules / "lrc-kit").is_dir():
        print(f"skipped: node, or clrc and lrc-kit under {modules}, missing")
        return SKIP
    script = str(Path(__file__).resolve().parent / "lrc_readers.js")
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        inputs = fixtures(folder)
        corpus = Path(args.corpus) if args.corpus else None
        if corpus and corpus.is_dir():
            inputs += [str(p) for p in compare_corpus.corpus_files(corpus)]
        problems, checked = [], 0
        for option in ("--lrc", "--lrc=words"):
            lrcs = []
            for number, path in enumerate(inputs):
                out = subprocess.run([args.midiscan, option, "--", path], capture_output=True,
                                     stdin=subprocess.DEVNULL, timeout=60).stdout
                if out:
                    lrc = folder / f"{number}{option[2:].replace('=', '-')}.lrc"
                    lrc.write_bytes(out)
                    lrcs.append((path, lrc))
            listing = subprocess.run([node, script, args.readers, *(str(l) for _, l in lrcs)],
                                     capture_output=True, check=True, timeout=600).stdout
            for (path, lrc), line in zip(lrcs, listing.decode().splitlines()):
                checked += 1
                problem = check(json.loads(line), lrc.read_text(encoding="utf-8"), option == "--lrc=words")
                if problem:
                    problems.append(f"{option} {path}: {problem}")
    print(f"LRC files read by both readers: {checked}; parting: {len(problems)}")
    for problem in problems:
        print("PARTS", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
