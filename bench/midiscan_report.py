#!/usr/bin/env python3
"""The midiscan table of bench/run, from bench/midiscan.sh's results.

Usage: midiscan_report.py RESULTS_DIR
"""
import json
import os
import sys

MIB = 1024 * 1024


def medians(results, name):
    with open(os.path.join(results, name + ".json")) as f:
        return {entry["command"]: entry["median"] for entry in json.load(f)["results"]}


def number(results, name):
    with open(os.path.join(results, name)) as f:
        return int(float(f.read().strip() or 0))


def main():
    results = sys.argv[1]
    rows, checks = [], []

    def check(what, value, limit, good):
        checks.append(f"- {what} {value:.2f} (target {limit}) {'met' if good else 'MISSED'}")

    for workload, latin1_limit, auto_limit in (("dense", 1.25, 1.25), ("lyrics", 1.6, 2.0)):
        t = medians(results, f"midiscan-{workload}")
        m = t["miditext"]
        latin1, auto = t["midiscan_latin1"] / m, t["midiscan_auto"] / m
        rss_latin1 = number(results, f"midiscan-{workload}-latin1.rss") / 1024
        rss_auto = number(results, f"midiscan-{workload}-auto.rss") / 1024
        text = number(results, f"midiscan-{workload}.textbytes") / MIB
        rows.append(f"| {workload} | {m:.3f} | {t['midiscan_latin1']:.3f} | {latin1:.2f} | "
                    f"{t['midiscan_auto']:.3f} | {auto:.2f} | {rss_latin1:.1f} | {rss_auto:.1f} | "
                    f"{text:.1f} |")
        check(f"{workload}: midiscan -e latin1 / miditext", latin1, f"<= {latin1_limit}",
              latin1 <= latin1_limit)
        check(f"{workload}: midiscan auto / miditext", auto, f"<= {auto_limit}", auto <= auto_limit)
        check(f"{workload}: peak RSS MiB with -e latin1", rss_latin1, "<= 4", rss_latin1 <= 4)
        check(f"{workload}: peak RSS MiB with auto", rss_auto, f"<= {4 + 2 * text:.1f}",
              rss_auto <= 4 + 2 * text)
    c = medians(results, "midiscan-corpus")
    speedup = c["miditext_per_file"] / c["midiscan_dir"]
    check("corpus: miditext per file / midiscan DIR", speedup, ">= 10", speedup >= 10)

    print("| workload | miditext s | midiscan -e latin1 s | × miditext | midiscan auto s | × miditext "
          "| RSS MiB latin1 | RSS MiB auto | text MiB |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|")
    print("\n".join(rows))
    print(f"| corpus | {c['miditext_per_file']:.3f} (per file) | {c['midiscan_dir']:.3f} (DIR) "
          f"| {1 / speedup:.3f} | | | | | |")
    print()
    print("\n".join(checks))


if __name__ == "__main__":
    main()
