# The README's quick start on a machine without GoogleTest (made unfindable
# here): the configure says in one line that the tests are left out, the
# command builds and lists the example. Asking for the tests without
# GoogleTest must stop the configure with a message that says so.
need cmake g++ make libuchardet-dev libutf8proc-dev pkgconf libarchive-dev
quick_start_step() {
    local log
    log=$(mktemp)
    # shellcheck disable=SC2064 # expand now: the variable is local
    trap "rm -f '$log'; trap - RETURN" RETURN
    rm -rf build-quick
    cmake -S . -B build-quick -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DMF_WERROR=ON | tee "$log"
    grep -q '^-- Tests left out: no GoogleTest' "$log"
    cmake --build build-quick -j"$jobs"
    build-quick/miditext examples/karaoke.mid | tee "$log"
    [[ $(head -n 1 "$log") == 'Twinkle, Twinkle (karaoke example)' && $(wc -l <"$log") -eq 17 ]] ||
        { echo "the quick start's listing is not the example's"; return 1; }

    echo "-- tests asked for without GoogleTest"
    if cmake -S . -B build-quick-tests -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DMF_BUILD_TESTS=ON \
        >"$log" 2>&1; then
        echo "the configure went on without GoogleTest"; return 1
    fi
    grep -A3 'CMake Error' "$log"
    grep -q 'MF_BUILD_TESTS is ON, but there is no GoogleTest' "$log"
    rm -rf build-quick-tests
}
quick_start_step
unset -f quick_start_step
