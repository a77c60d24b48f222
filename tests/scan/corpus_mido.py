#!/usr/bin/env python3
"""Checks midiscan --summary's SECONDS against mido's length on the real-world
corpus: within 1 ms on every format-0 or format-1 file that both read to the
end. mido is an independent MIDI reader (Debian's python3-mido); its length
is the time of the last message of all tracks merged, tempo events of every
track applied, as players build the tempo map.

A file is compared when midiscan reads it as ok, in format 0 or 1, with a
division in ticks per quarter note (mido has no SMPTE time), and mido reads it
without an error and finds every track the header announces.

Exit status: 0 when every compared file agrees, 1 otherwise, 77 (skipped)
when the corpus or mido is absent.
"""

import argparse
import concurrent.futures
import json
import os
import subprocess
import sys

SKIP = 77
SUFFIXES = (".mid", ".midi", ".kar", ".rmi", ".smf")


def import_mido():
    try:
        import mido  # noqa: F401
    except ImportError:
        # Debian's package, where the interpreter running the test is not
        # the system's (a pyenv one, say).
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import mido  # noqa: F401
        except ImportError:
            return None
    import mido
    return mido


def mido_reading(path):
    """(length, tracks) as mido reads the file, or None where it fails."""
    mido = import_mido()
    try:
        song = mido.MidiFile(path)
        return song.length, len(song.tracks)
    except Exception:  # noqa: BLE001 - any failure of mido's reading
        return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--midiscan", required=True)
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    mido = import_mido()
    if mido is None:
        print("skipped: mido is not installed (Debian: python3-mido)")
        return SKIP
    if not os.path.isdir(args.corpus):
        print(f"skipped: no corpus at {args.corpus}")
        return SKIP
    files = sorted(os.path.join(root, name) for root, _, names in os.walk(args.corpus)
                   for name in names if name.lower().endswith(SUFFIXES))
    listing = subprocess.run([args.midiscan, "--summary", "--json", "--files-from=-", "-0"],
                             input=b"\0".join(os.fsencode(f) for f in files),
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False).stdout
    summaries = {}
    for line in listing.splitlines():
        record = json.loads(line)
        summaries[record["file"]] = record
    chosen = [path for path in files
              if (summary := summaries.get(path)) is not None and summary["status"] == "ok"
              and summary["format"] in (0, 1) and not summary["division"] & 0x8000
              and summary["seconds"] is not None]
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        readings = list(pool.map(mido_reading, chosen, chunksize=8))
    compared = disagreeing = 0
    for path, reading in zip(chosen, readings):
        summary = summaries[path]
        if reading is None or reading[1] != summary["tracks"]:
            continue
        length = reading[0]
        compared += 1
        if abs(length - summary["seconds"]) > 0.001:
            disagreeing += 1
            print(f"DISAGREES {os.path.relpath(path, args.corpus)}: "
                  f"--summary {summary['seconds']} s, mido {length} s")
    print(f"files: {len(files)}; compared with mido: {compared}; disagreeing: {disagreeing}")
    return 1 if disagreeing or compared == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
