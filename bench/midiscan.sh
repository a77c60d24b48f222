# The midiscan rows of bench/run, sourced by it once the other rows are
# done: midiscan in the same rounds as miditext (interleaved, pinned), so
# that each ratio is the median of per-round ratios. Uses bench/run's
# variables and functions: data, results, suffix, runs, warmup, corpus_runs,
# miditext, midiscan, list, rounds and peak_rss.
for workload in dense lyrics; do
    file=$data/$workload.mid
    echo "== midiscan on $workload"
    rounds "midiscan-$workload" "$runs" "$warmup" 0 - - \
        miditext "$miditext $file" midiscan_latin1 "$midiscan -e latin1 $file" \
        midiscan_auto "$midiscan $file"
    peak_rss "$midiscan" -e latin1 "$file" >"$results/midiscan-$workload-latin1.rss"
    peak_rss "$midiscan" "$file" >"$results/midiscan-$workload-auto.rss"
    peak_rss "$midiscan" --summary "$file" >"$results/midiscan-$workload-summary.rss"
    # What `auto` may hold beyond the fixed budget: twice the file's text bytes.
    "$midiscan" -e latin1 --hex "$file" | awk -F'\t' '{ bytes += length($7) / 2 } END { print bytes + 0 }' \
        >"$results/midiscan-$workload.textbytes"
done
echo "== midiscan --lrc against --lyrics on lyrics"
rounds midiscan-lrc "$runs" "$warmup" 0 - - \
    lyrics "$midiscan --lyrics $data/lyrics.mid" lrc "$midiscan --lrc $data/lyrics.mid"
echo "== midiscan on the corpus: one process against one miditext per file; --summary against the records"
rounds midiscan-corpus "$corpus_runs" 1 0 - - \
    miditext_per_file "xargs -0 -n1 -a $list $miditext" midiscan_dir "$midiscan $data/corpus" \
    midiscan_summary "$midiscan --summary $data/corpus"
python3 bench/midiscan_report.py "$results" | tee "$data/midiscan-results$suffix.md"
