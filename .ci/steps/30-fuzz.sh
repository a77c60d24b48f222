# Fuzz each target for a bounded time with clang's libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. A crash, a leak, a hang (10 s on one input)
# or a blown memory limit fails CI, and the input is printed here in hex; to
# keep it, add it to the table in fuzz/make_seeds.cpp.
need clang libclang-rt-14-dev xxd libuchardet-dev pkgconf
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMF_FUZZ=ON \
    -DMF_BUILD_TESTS=OFF -DMF_WERROR=ON
cmake --build build-fuzz -j"$jobs"

fuzz_seconds=${MF_FUZZ_SECONDS:-60}
fuzz_work=build-fuzz/work
# Each target with its seed folder: the reference and skip targets share
# read_file's, the scanner print_text's (both take whole files).
for target in read_file print_text reference scan skip; do
    seeds=fuzz/corpus/$target
    if [[ $target == reference || $target == skip ]]; then seeds=fuzz/corpus/read_file; fi
    if [[ $target == scan ]]; then seeds=fuzz/corpus/print_text; fi
    rm -rf "$fuzz_work/$target"
    mkdir -p "$fuzz_work/$target/corpus"
    echo "== fuzzing $target for $fuzz_seconds s"
    if ! build-fuzz/fuzz/"$target"_fuzzer -max_total_time="$fuzz_seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=8192 -dict=fuzz/midi.dict -print_final_stats=1 \
        -artifact_prefix="$fuzz_work/$target/" "$fuzz_work/$target/corpus" "$seeds" \
        2> "$fuzz_work/$target/log"; then
        tail -n 60 "$fuzz_work/$target/log"
        for artifact in "$fuzz_work/$target"/crash-* "$fuzz_work/$target"/leak-* \
            "$fuzz_work/$target"/timeout-* "$fuzz_work/$target"/oom-*; do
            [[ -f "$artifact" ]] || continue
            echo "== finding of $target: ${artifact##*/}, $(stat -c %s "$artifact") bytes:"
            xxd "$artifact"
        done
        echo "== fuzzing $target found a fault"
        false
    fi
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$fuzz_work/$target/log" || true
done
