# The midiscan rows of bench/run, sourced by it once the other rows are
# done: midiscan beside miditext in the same hyperfine call, so that each
# ratio comes from one run. Uses bench/run's variables: build, data,
# results, runs, warmup, corpus_runs, miditext and peak_rss.
midiscan=$build/midiscan
for workload in dense lyrics; do
    file=$data/$workload.mid
    echo "== midiscan on $workload"
    hyperfine -N --style basic --warmup "$warmup" --runs "$runs" \
        --export-json "$results/midiscan-$workload.json" \
        -n miditext "$miditext $file" -n midiscan_latin1 "$midiscan -e latin1 $file" \
        -n midiscan_auto "$midiscan $file"
    peak_rss "$midiscan" -e latin1 "$file" >"$results/midiscan-$workload-latin1.rss"
    peak_rss "$midiscan" "$file" >"$results/midiscan-$workload-auto.rss"
    # What `auto` may hold beyond the fixed budget: twice the file's text bytes.
    "$midiscan" -e latin1 --hex "$file" |
        awk -F'\t' '{ bytes += length($7) / 2 } END { print bytes + 0 }' \
            >"$results/midiscan-$workload.textbytes"
done
echo "== midiscan on the corpus: one process against one miditext per file"
hyperfine -N --style basic --warmup 1 --runs "$corpus_runs" --export-json "$results/midiscan-corpus.json" \
    -n miditext_per_file "xargs -0 -n1 -a $results/corpus.list $miditext" \
    -n midiscan_dir "$midiscan $data/corpus"
python3 bench/midiscan_report.py "$results" | tee "$data/midiscan-results.md"
