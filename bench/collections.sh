# The collection rows of bench/run, sourced by it after the midiscan rows:
# a tar.gz of the corpus against `gzip -dc`, a zip against `unzip -p`, and a
# folder of 10,000 files (at scale 1) with -j 4 against -j 1, side by side in
# the same rounds, on four CPUs where the machine has them. Uses bench/run's
# variables: data, results, suffix, runs, warmup, scale, midiscan, pin.
packed=$data/packed
if [[ ! -e $packed/.complete ]]; then
    echo "== packing the corpus and making the folder of many files in $packed"
    rm -rf "$packed"
    mkdir -p "$packed/many"
    tar -C "$data" -czf "$packed/corpus.tar.gz" corpus
    (cd "$data" && find corpus -name '*.mid' | LC_ALL=C sort | zip -q -@ "$OLDPWD/$packed/corpus.zip")
    # 10,000 names at scale 1, links to the corpus's files in turn, 500 a folder.
    many=$(awk -v s="$scale" 'BEGIN { n = int(10000 * s); print (n < 100 ? 100 : n) }')
    mapfile -t songs < <(find "$data/corpus" -name '*.mid' | LC_ALL=C sort)
    for ((i = 0; i < many; i++)); do
        folder=$packed/many/$((i / 500))
        [[ -d $folder ]] || mkdir -p "$folder"
        ln "${songs[i % ${#songs[@]}]}" "$folder/$i.mid"
    done
    touch "$packed/.complete"
fi
many=$(find "$packed/many" -name '*.mid' | wc -l)
cpus=$(nproc)
four=()
if command -v taskset >/dev/null && ((cpus >= 4)); then four=(taskset -c "$((cpus - 4))-$((cpus - 1))"); fi
echo "== midiscan on archives and on $many files with -j (on ${four[*]:-every CPU})"
for ((round = 1 - warmup; round <= runs; round++)); do
    out=$results/collections.r$round.json
    if ((round < 1)); then out=$results/warmup.json; fi
    "${four[@]}" hyperfine -N -i --style none --runs 1 --warmup 0 --export-json "$out" \
        -n gzip "gzip -dc $packed/corpus.tar.gz" -n midiscan_tar_gz "$midiscan --summary $packed/corpus.tar.gz" \
        -n unzip "unzip -p $packed/corpus.zip" -n midiscan_zip "$midiscan --summary $packed/corpus.zip" \
        -n j1 "$midiscan -j 1 --summary $packed/many" -n j4 "$midiscan -j 4 --summary $packed/many" >/dev/null
    printf '.'
done
echo
peak_rss "$midiscan" -j 1 --summary "$packed/many" >"$results/collections-j1.rss"
peak_rss "$midiscan" -j 4 --summary "$packed/many" >"$results/collections-j4.rss"
python3 bench/collections_report.py "$results" "$many" | tee "$data/collections-results$suffix.md"
