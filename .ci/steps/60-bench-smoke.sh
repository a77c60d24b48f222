# The benchmark programs build, and bench/run works end to end on tiny
# workloads, for the quick start's build and for the Debian package's (a few
# seconds each; the figures mean nothing at this size).
need cmake g++ make libbenchmark-dev hyperfine midicsv time python3 util-linux libuchardet-dev libutf8proc-dev pkgconf libarchive-dev zip unzip \
    dpkg-dev file
bench/run --scale 0.001 --runs 2 --warmup 0 --peer-runs 1 --corpus-runs 1 --build build-bench-smoke \
    --data build-bench-smoke/data >/dev/null
test -s build-bench-smoke/data/results.md
bench/run --package --scale 0.001 --runs 2 --warmup 0 --peer-runs 1 --corpus-runs 1 \
    --build build-bench-smoke-package --data build-bench-smoke/data >/dev/null
test -s build-bench-smoke/data/results-package.md
build-bench-smoke/bench/mf_reader_bench --benchmark_filter=Song --benchmark_min_time=0.01 >/dev/null
