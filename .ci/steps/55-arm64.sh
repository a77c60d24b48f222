# arm64: cross-compile the skip's tests and run them under qemu's user-mode
# emulator, so that the NEON fill of the skip of channel runs, which no x86
# build compiles, is held to the portable fill and to the general path.
need cmake make g++-aarch64-linux-gnu qemu-user-static
cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake -DMF_BUILD_TESTS=ON -DMF_WERROR=ON
cmake --build build-arm64 -j"$jobs" --target skip_tests
qemu-aarch64-static -L /usr/aarch64-linux-gnu build-arm64/tests/skip_tests
