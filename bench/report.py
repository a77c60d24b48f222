#!/usr/bin/env python3
"""Turns bench/run's rounds of hyperfine results into the benchmark table.

Usage: report.py RESULTS_DIR DATA_DIR CORPUS_FILES

Each WORKLOAD.rN.json holds one round: every command run once. A time in the
table is the median over the rounds; a ratio is the median of the ratios
taken within each round, so that a slow spell of the machine, which slows
both commands of a round, cancels out.
"""
import glob
import json
import os
import statistics
import sys

MIB = 1024 * 1024
WORKLOADS = ["dense", "lyrics", "sysex", "bigmeta", "corpus"]
# The dense rounds' runs of miditext through each path of the reader's skip.
SKIP_PATHS = {"": "chosen at run time", "_sse2": "SSE2 fill", "_portable": "portable fill", "_off": "skip off"}
RSS_FILES = {"miditext": "miditext", "hook_floor": "hook", "plain_floor": "plain", "midicsv": "midicsv"}


def load_rounds(results, workload):
    """One {command: seconds} per round, in round order."""
    rounds = []
    paths = glob.glob(os.path.join(results, f"{workload}.r*.json"))
    for path in sorted(paths, key=lambda p: int(p.rsplit(".r", 1)[1].split(".")[0])):
        with open(path) as f:
            rounds.append({r["command"]: r["times"][0] for r in json.load(f)["results"]})
    return rounds


def median_time(rounds, command):
    return statistics.median(r[command] for r in rounds if command in r)


def ratios(rounds, a, b):
    """a / b within each round that ran both."""
    return [r[a] / r[b] for r in rounds if a in r and b in r]


def rss_kib(results, workload, program):
    with open(os.path.join(results, f"{workload}-{RSS_FILES[program]}.rss")) as f:
        return int(f.read().strip() or 0)


def size_of(data, workload):
    if workload == "corpus":
        folder = os.path.join(data, "corpus")
        return sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
    return os.path.getsize(os.path.join(data, workload + ".mid"))


def main():
    results, data, corpus_files = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rows, checks, skips = [], [], []
    for workload in WORKLOADS:
        rounds = load_rounds(results, workload)
        t = {c: median_time(rounds, c) for c in ("miditext", "hook_floor", "plain_floor", "cat", "midicsv")}
        size = size_of(data, workload)
        rss = {p: rss_kib(results, workload, p) for p in RSS_FILES}
        m = t["miditext"]
        hook = ratios(rounds, "miditext", "hook_floor")
        plain = ratios(rounds, "miditext", "plain_floor")
        peer = ratios(rounds, "midicsv", "miditext")
        label = f"corpus ({corpus_files} files)" if workload == "corpus" else workload
        rows.append(
            f"| {label} | {size / 1e6:.1f} | {m:.3f} | {size / 1e6 / m:.0f} | "
            f"{t['hook_floor']:.3f} | {t['plain_floor']:.3f} | {t['cat']:.3f} | {t['midicsv']:.3f} | "
            f"{statistics.median(hook):.2f} | {statistics.median(plain):.2f} | "
            f"{statistics.median(peer):.1f} | {rss['miditext']} | {rss['hook_floor']} | {rss['midicsv']} |")

        def check(what, values, limit, sign):
            value = statistics.median(values)
            good = {"<=": value <= limit, "<": value < limit, ">=": value >= limit}[sign]
            spread = f", rounds {min(values):.2f} to {max(values):.2f}" if len(values) > 1 else ""
            checks.append(f"- {workload}: {what} {value:.2f} (target {sign} {limit}{spread}) "
                          f"{'met' if good else 'MISSED'}")

        rss_mib = rss["miditext"] / 1024
        if workload == "dense":
            check("miditext / hook floor", hook, 0.6, "<=")
            check("miditext / plain floor", plain, 1.0, "<=")
            check("midicsv / miditext", peer, 30, ">=")
            check("miditext with the SSE2 fill / plain floor", ratios(rounds, "miditext_sse2", "plain_floor"),
                  1.5, "<=")
            for path in ("", "_sse2", "_portable", "_off"):
                name = "miditext" + path
                skips.append(
                    f"| {SKIP_PATHS[path]} | {median_time(rounds, name):.3f} | "
                    f"{statistics.median(ratios(rounds, name, 'plain_floor')):.2f} | "
                    f"{statistics.median(ratios(rounds, name, 'hook_floor')):.2f} | "
                    f"{statistics.median(ratios(rounds, name, 'miditext_off')):.2f} |")
        elif workload == "lyrics":
            check("miditext / hook floor", hook, 1.0, "<=")
        elif workload == "sysex":
            check("miditext / hook floor", hook, 0.45, "<=")
        elif workload == "bigmeta":
            check("miditext / hook floor", hook, 0.7, "<=")
        else:
            check("miditext / dynamic plain floor, per file", plain, 1.0, "<=")
        if workload in ("dense", "lyrics", "sysex"):
            check("peak RSS MiB", [rss_mib], 2, "<")
        elif workload == "bigmeta":
            # The file's size bounds its one text event from above.
            check("peak RSS MiB", [rss_mib], round((1.1 * size + 2 * MIB) / MIB, 1), "<")

    print("| workload | MB | miditext s | MB/s | hook floor s | plain floor s | cat s | midicsv s "
          "| × hook floor | × plain floor | midicsv ÷ miditext | RSS KiB miditext | RSS KiB hook floor "
          "| RSS KiB midicsv |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    print("\n".join(rows))
    print()
    print("Times are medians over the rounds, ratios medians of the ratios within each round; the corpus "
          "row runs each program once per file.")
    print()
    print("The reader's skip of channel runs on dense, through each of its paths (MF_READER_SKIP):")
    print()
    print("| skip | miditext s | × plain floor | × hook floor | × skip off |")
    print("|---|--:|--:|--:|--:|")
    print("\n".join(skips))
    print()
    print("\n".join(checks))


if __name__ == "__main__":
    main()
