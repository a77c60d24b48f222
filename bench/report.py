#!/usr/bin/env python3
"""Turns bench/run's hyperfine results into the benchmark table.

Usage: report.py RESULTS_DIR DATA_DIR CORPUS_FILES
"""
import json
import os
import sys

MIB = 1024 * 1024
WORKLOADS = ["dense", "lyrics", "sysex", "bigmeta", "corpus"]
PROGRAMS = ["miditext", "hook_floor", "plain_floor", "cat", "midicsv"]
RSS_FILES = {"miditext": "miditext", "hook_floor": "hook", "plain_floor": "plain", "midicsv": "midicsv"}


def medians(results, workload):
    found = {}
    for name in (workload, workload + "-peer"):
        path = os.path.join(results, name + ".json")
        if os.path.exists(path):
            with open(path) as f:
                for entry in json.load(f)["results"]:
                    found[entry["command"]] = entry["median"]
    return found


def rss_kib(results, workload, program):
    with open(os.path.join(results, f"{workload}-{RSS_FILES[program]}.rss")) as f:
        return int(f.read().strip() or 0)


def size_of(data, workload, corpus_files):
    if workload == "corpus":
        folder = os.path.join(data, "corpus")
        return sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
    return os.path.getsize(os.path.join(data, workload + ".mid"))


def main():
    results, data, corpus_files = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rows, checks = [], []
    for workload in WORKLOADS:
        t = medians(results, workload)
        size = size_of(data, workload, corpus_files)
        rss = {p: rss_kib(results, workload, p) for p in RSS_FILES}
        m = t["miditext"]
        label = f"corpus ({corpus_files} files)" if workload == "corpus" else workload
        rows.append(
            f"| {label} | {size / 1e6:.1f} | {m:.3f} | {size / 1e6 / m:.0f} | "
            f"{t['hook_floor']:.3f} | {t['plain_floor']:.3f} | {t['cat']:.3f} | {t['midicsv']:.3f} | "
            f"{m / t['hook_floor']:.2f} | {m / t['plain_floor']:.2f} | {t['midicsv'] / m:.1f} | "
            f"{rss['miditext']} | {rss['hook_floor']} | {rss['midicsv']} |")

        def check(what, value, limit, good):
            checks.append(f"- {workload}: {what} {value:.2f} (target {limit}) {'met' if good else 'MISSED'}")

        ratio = m / t["hook_floor"]
        rss_mib = rss["miditext"] / 1024
        if workload == "dense":
            check("miditext / hook floor", ratio, "<= 1.3", ratio <= 1.3)
            check("midicsv / miditext", t["midicsv"] / m, ">= 20", t["midicsv"] / m >= 20)
        elif workload in ("lyrics", "sysex", "bigmeta"):
            check("miditext / hook floor", ratio, "<= 1.4", ratio <= 1.4)
        else:
            plain = m / t["plain_floor"]
            check("miditext / plain floor, per file", plain, "<= 1.3", plain <= 1.3)
        if workload in ("dense", "lyrics", "sysex"):
            check("peak RSS MiB", rss_mib, "< 2", rss_mib < 2)
        elif workload == "bigmeta":
            # The file's size bounds its one text event from above.
            limit = (2.5 * size + 2 * MIB) / MIB
            check("peak RSS MiB", rss_mib, f"< {limit:.1f}", rss_mib < limit)

    print("| workload | MB | miditext s | MB/s | hook floor s | plain floor s | cat s | midicsv s "
          "| × hook floor | × plain floor | midicsv ÷ miditext | RSS KiB miditext | RSS KiB hook floor "
          "| RSS KiB midicsv |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    print("\n".join(rows))
    print()
    print("Times are hyperfine medians; the corpus row is one run of each program per file.")
    print()
    print("\n".join(checks))


if __name__ == "__main__":
    main()
