# Windows: cross-compile with mingw-w64, then run the reader's unit tests, the
# command's end-to-end cases and the binary-input check as Windows programs
# under wine (headless, in a wine prefix of this run's own, deleted after).
need cmake make python3 g++-mingw-w64-x86-64 wine wine64 xxd
(
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    WINEPREFIX=$(mktemp -d)
    export WINEPREFIX
    trap 'wineserver -k > /dev/null 2>&1 || true; rm -rf "$WINEPREFIX"' EXIT
    # The server goes first, detached: the wine processes that start it keep
    # its output descriptors open (a pipe would stay open until it exits).
    # wineboot makes the prefix now, so that its messages stay out of the tests.
    wineserver -p < /dev/null > /dev/null 2>&1 || true
    wineboot -i < /dev/null > /dev/null 2>&1
    cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake -DMF_BUILD_TESTS=ON -DMF_WERROR=ON
    cmake --build build-windows -j"$jobs"
    ctest --test-dir build-windows --output-on-failure -j"$jobs"
    echo "== the example's listing as miditext.exe writes it (lines end in 0d 0a)"
    wine build-windows/miditext.exe examples/karaoke.mid | xxd
    echo "== the example's records as midiscan.exe writes them"
    wine build-windows/midiscan.exe --header examples/karaoke.mid
    echo "== -e auto on the labelled texts, as midiscan.exe reads them (no detector on Windows)"
    runner=$(mktemp)
    printf '#!/bin/sh\nexec wine %s "$@"\n' "$PWD/build-windows/midiscan.exe" > "$runner"
    chmod +x "$runner"
    python3 bench/charset/run.py --midiscan "$runner" --no-peers --expect bench/charset/expected-windows.txt
    rm -f "$runner"
)
