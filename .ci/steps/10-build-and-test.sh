# Build with warnings as errors, then the README's test command (which asks
# for the tests, so that a missing GoogleTest stops it): the default compiler,
# the commands dynamic and hardened, as a plain configure gives them.
need cmake g++ make libgtest-dev python3 libuchardet-dev libutf8proc-dev pkgconf jq libarchive-dev procps parallel python3-mido nodejs
# npm from Debian only where the Node.js installed brings none of its own (the
# nodesource build does, and Debian's npm cannot be installed beside it).
command -v npm > /dev/null || need npm
cmake -S . -B build -DMF_WERROR=ON -DMF_UCHARDET=ON
# The two LRC readers that read midiscan's LRC in a test, into the build tree.
npm install --prefix build/lrc-readers --no-package-lock --no-audit --no-fund clrc lrc-kit
cmake -S . -B build -DMF_BUILD_TESTS=ON && cmake --build build -j"$jobs" && ctest --test-dir build --output-on-failure -j"$jobs"
