# The library user's row of bench/run, sourced by it after the midiscan rows:
# examples/consumer built against the installed library (the unpacked
# libmidireader-dev package with --package, else the build installed into
# a scratch prefix), reading dense through its block source, in the same
# rounds as the hook floor. Uses bench/run's variables and functions: build,
# data, results, suffix, runs, warmup, package, hook, jobs and rounds.
consumer_prefix=$(cd "$build" && pwd)/consumer-prefix
rm -rf "$consumer_prefix"
if ((package)); then
    dpkg-deb -x "$(echo "$build"/libmidireader-dev_*.deb)" "$consumer_prefix"
    consumer_prefix=$consumer_prefix/usr
else
    cmake --install "$build" --prefix "$consumer_prefix" >/dev/null
fi
cmake --fresh -S examples/consumer -B "$build/consumer" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$consumer_prefix" >/dev/null
cmake --build "$build/consumer" -j"$jobs" >/dev/null
echo "== the library user on dense"
rounds consumer-dense "$runs" "$warmup" 0 - - \
    midi_outline "$build/consumer/midi_outline $data/dense.mid" hook_floor "$hook $data/dense.mid"
python3 - "$results" <<'PY' | tee "$data/consumer-results$suffix.md"
import glob, json, statistics, sys
ratios, outline, floor = [], [], []
for path in sorted(glob.glob(f"{sys.argv[1]}/consumer-dense.r*.json")):
    times = {r["command"]: r["times"][0] for r in json.load(open(path))["results"]}
    outline.append(times["midi_outline"])
    floor.append(times["hook_floor"])
    ratios.append(times["midi_outline"] / times["hook_floor"])
print("| workload | midi_outline s | hook floor s | × hook floor (rounds) |")
print("|---|--:|--:|--:|")
print(f"| dense | {statistics.median(outline):.3f} | {statistics.median(floor):.3f} | "
      f"{statistics.median(ratios):.2f} ({min(ratios):.2f} to {max(ratios):.2f}) |")
verdict = "met" if statistics.median(ratios) <= 0.35 else "missed"
print(f"\nTarget: the library user reads dense in at most 0.35 times the hook floor: {verdict}.")
PY
