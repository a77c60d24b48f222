#!/usr/bin/env python3
"""Times every record of the corpus through the midiscan module, against the
command's --json read back with json.loads and against mido reading the same
files' text meta messages, and prints the times and the ratios with a verdict
for each target: the module at least 100 times faster than mido, and at least
as fast as the command with json.loads.

Run it with the Python that has the module installed (README: the venv), e.g.
    build-venv/bin/python bench/python/run.py --midiscan build/midiscan
Needs Debian's python3-mido for the mido row (left out without it).
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

import midiscan

# mido's names of the text meta messages (types 1-9; it has none for 0x0A-0x0F).
MIDO_TEXTS = {"text", "copyright", "track_name", "instrument_name", "lyrics", "marker", "cue_marker",
              "device_name", "program_name"}


def module_records(corpus):
    return sum(1 for _ in midiscan.scan(corpus, errors="ignore"))


def command_records(command, corpus):
    done = subprocess.run([command, "--json", corpus], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=False)
    return len([json.loads(line) for line in done.stdout.splitlines()])


def mido_records(files):
    import mido

    count = 0
    for name in files:
        try:
            song = mido.MidiFile(name)
        except Exception:  # mido rejects a file: it gives nothing of it
            continue
        for track in song.tracks:
            count += sum(1 for message in track if message.is_meta and message.type in MIDO_TEXTS)
    return count


def timed(runs, work, *args):
    """The median time of `runs` calls, and what the last one returned."""
    times, result = [], None
    for _ in range(runs):
        started = time.perf_counter()
        result = work(*args)
        times.append(time.perf_counter() - started)
    return statistics.median(times), result


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--midiscan", default=os.path.join(root, "build", "midiscan"),
                        help="the built command (default build/midiscan)")
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(root), "shared", "corpus"))
    parser.add_argument("--runs", type=int, default=11, help="runs of the module and the command (median)")
    parser.add_argument("--mido-runs", type=int, default=1)
    args = parser.parse_args()

    files = [record["file"] for record in midiscan.summary(args.corpus, errors="ignore")]
    # A first read of every file, so that each row reads them from the page cache.
    module_records(args.corpus)
    module_time, module_count = timed(args.runs, module_records, args.corpus)
    command_time, command_count = timed(args.runs, command_records, args.midiscan, args.corpus)
    rows = [("midiscan module, records as dicts", module_time, module_count),
            ("midiscan --json, read back with json.loads", command_time, command_count)]
    try:
        import mido  # noqa: F401
        mido_time, mido_count = timed(args.mido_runs, mido_records, files)
        rows.append(("mido, text meta messages", mido_time, mido_count))
    except ImportError:
        mido_time = None
        print("mido is not installed (Debian: python3-mido): its row is left out", file=sys.stderr)

    print(f"{len(files)} files under {args.corpus}; median of {args.runs} runs (mido: {args.mido_runs})")
    print()
    print("| reading | seconds | records | module faster by |")
    print("|---|--:|--:|--:|")
    for name, seconds, count in rows:
        print(f"| {name} | {seconds:.3f} | {count} | {seconds / module_time:.1f}x |")
    print()
    verdicts = [("at least as fast as the command with json.loads", command_time / module_time >= 1)]
    if mido_time is not None:
        verdicts.append(("at least 100 times faster than mido", mido_time / module_time >= 100))
    for target, met in verdicts:
        print(f"- the module {target}: {'met' if met else 'NOT MET'}")
    return 0 if all(met for _, met in verdicts) else 1


if __name__ == "__main__":
    sys.exit(main())
