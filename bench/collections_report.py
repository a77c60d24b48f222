"""The collection rows of bench/run: medians of per-round ratios.

Reads RESULTS/collections.rN.json (one hyperfine run of each command per
round) and the -j runs' peak memory; prints a Markdown table.
"""
import glob
import json
import os
import statistics
import sys


def main():
    results, many = sys.argv[1], sys.argv[2]
    rounds = []
    for path in sorted(glob.glob(os.path.join(results, "collections.r*.json"))):
        with open(path) as f:
            times = {r["command"]: statistics.median(r["times"]) for r in json.load(f)["results"]}
        rounds.append(times)
    if not rounds:
        print("no collection rounds")
        return 1

    def median(name):
        return statistics.median(r[name] for r in rounds)

    def ratio(a, b):
        return statistics.median(r[a] / r[b] for r in rounds)

    def rss(name):
        with open(os.path.join(results, f"collections-{name}.rss")) as f:
            text = f.read().strip()
        return f"{int(text) / 1024:.1f}" if text else "?"

    print(f"| collection | midiscan s | against | its s | ratio | target |")
    print(f"|---|---|---|---|---|---|")
    print(f"| corpus tar.gz, `--summary` | {median('midiscan_tar_gz'):.3f} | `gzip -dc` | {median('gzip'):.3f} | "
          f"{ratio('midiscan_tar_gz', 'gzip'):.2f} | at most 1.2 |")
    print(f"| corpus zip, `--summary` | {median('midiscan_zip'):.3f} | `unzip -p` | {median('unzip'):.3f} | "
          f"{ratio('midiscan_zip', 'unzip'):.2f} | at most 1.2 |")
    print(f"| {many} files, `-j 4 --summary` | {median('j4'):.3f} | `-j 1` | {median('j1'):.3f} | "
          f"{ratio('j1', 'j4'):.2f} times faster | at least 3 |")
    print()
    print(f"Peak memory, {many} files: {rss('j1')} MiB with -j 1, {rss('j4')} MiB with -j 4 "
          f"(the parent and its four workers, each counted by /usr/bin/time as the largest).")
    return 0


if __name__ == "__main__":
    sys.exit(main())
