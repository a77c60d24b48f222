# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
need cmake g++ make libgtest-dev python3 libuchardet-dev libutf8proc-dev pkgconf libarchive-dev procps parallel
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DMF_SANITIZE=ON -DMF_BUILD_TESTS=ON -DMF_WERROR=ON -DMF_UCHARDET=ON
cmake --build build-sanitize -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
