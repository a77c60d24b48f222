#!/usr/bin/env python3
"""The midiscan table of bench/run, from bench/midiscan.sh's results.

Usage: midiscan_report.py RESULTS_DIR
"""
import json
import os
import sys

MIB = 1024 * 1024


def rounds(results, label):
    """{command: [seconds per round]} from LABEL.rN.json, rounds in order."""
    found = {}
    names = sorted((n for n in os.listdir(results) if n.startswith(label + ".r")),
                   key=lambda n: int(n[len(label) + 2:-5]))
    for name in names:
        with open(os.path.join(results, name)) as f:
            for entry in json.load(f)["results"]:
                found.setdefault(entry["command"], []).append(entry["mean"])
    return found


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def ratio(times, over, under):
    """The median of the per-round ratios over / under."""
    return median([a / b for a, b in zip(times[over], times[under])])


def number(results, name):
    with open(os.path.join(results, name)) as f:
        return int(float(f.read().strip() or 0))


def main():
    results = sys.argv[1]
    rows, checks = [], []

    def check(what, value, limit, good):
        checks.append(f"- {what} {value:.2f} (target {limit}) {'met' if good else 'MISSED'}")

    for workload, latin1_limit, auto_limit in (("dense", 1.25, 1.25), ("lyrics", 1.6, 2.0)):
        times = rounds(results, f"midiscan-{workload}")
        t = {command: median(values) for command, values in times.items()}
        m = t["miditext"]
        latin1 = ratio(times, "midiscan_latin1", "miditext")
        auto = ratio(times, "midiscan_auto", "miditext")
        rss_latin1 = number(results, f"midiscan-{workload}-latin1.rss") / 1024
        rss_auto = number(results, f"midiscan-{workload}-auto.rss") / 1024
        rss_summary = number(results, f"midiscan-{workload}-summary.rss") / 1024
        text = number(results, f"midiscan-{workload}.textbytes") / MIB
        rows.append(f"| {workload} | {m:.3f} | {t['midiscan_latin1']:.3f} | {latin1:.2f} | "
                    f"{t['midiscan_auto']:.3f} | {auto:.2f} | {rss_latin1:.1f} | {rss_auto:.1f} | "
                    f"{rss_summary:.1f} | {text:.1f} |")
        check(f"{workload}: midiscan -e latin1 / miditext", latin1, f"<= {latin1_limit}",
              latin1 <= latin1_limit)
        check(f"{workload}: midiscan auto / miditext", auto, f"<= {auto_limit}", auto <= auto_limit)
        # Every set holds a file's texts to its end, for the tempo map.
        check(f"{workload}: peak RSS MiB with -e latin1", rss_latin1, f"<= {4 + 2 * text:.1f}",
              rss_latin1 <= 4 + 2 * text)
        check(f"{workload}: peak RSS MiB with auto", rss_auto, f"<= {4 + 2 * text:.1f}",
              rss_auto <= 4 + 2 * text)
        # --summary holds the sung texts alone (for LYRICS): within the records' bound.
        check(f"{workload}: peak RSS MiB with --summary", rss_summary, f"<= {4 + 2 * text:.1f}",
              rss_summary <= 4 + 2 * text)
    lrc = rounds(results, "midiscan-lrc")
    lrc_times = {command: median(values) for command, values in lrc.items()}
    lrc_ratio = ratio(lrc, "lrc", "lyrics")
    check("lyrics: midiscan --lrc / --lyrics", lrc_ratio, "<= 1.2", lrc_ratio <= 1.2)
    corpus = rounds(results, "midiscan-corpus")
    c = {command: median(values) for command, values in corpus.items()}
    speedup = ratio(corpus, "miditext_per_file", "midiscan_dir")
    check("corpus: miditext per file / midiscan DIR", speedup, ">= 10", speedup >= 10)
    summary = ratio(corpus, "midiscan_summary", "midiscan_dir")
    check("corpus: midiscan --summary DIR / midiscan DIR", summary, "<= 1.1", summary <= 1.1)

    print("| workload | miditext s | midiscan -e latin1 s | × miditext | midiscan auto s | × miditext "
          "| RSS MiB latin1 | RSS MiB auto | RSS MiB --summary | text MiB |")
    print("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|")
    print("\n".join(rows))
    print(f"| corpus | {c['miditext_per_file']:.3f} (per file) | {c['midiscan_dir']:.3f} (DIR) "
          f"| {1 / speedup:.3f} | | | | | | |")
    print()
    print(f"--summary over the corpus: {c['midiscan_summary']:.3f} s against {c['midiscan_dir']:.3f} s "
          f"for the records (x {summary:.2f}).")
    print()
    print("| workload | midiscan --lyrics s | midiscan --lrc s | × --lyrics |")
    print("|---|--:|--:|--:|")
    print(f"| lyrics | {lrc_times['lyrics']:.3f} | {lrc_times['lrc']:.3f} | {lrc_ratio:.2f} |")
    print()
    print("Times are medians of the rounds; each ratio is the median of its per-round ratios.")
    print()
    print("\n".join(checks))


if __name__ == "__main__":
    main()
