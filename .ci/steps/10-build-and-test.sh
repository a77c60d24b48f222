# Build with warnings as errors, then the README's test command (which asks
# for the tests, so that a missing GoogleTest stops it); clang and lld make it
# the fast build (link-time optimised, the command static).
need cmake g++ clang lld make libgtest-dev python3 libuchardet-dev pkgconf
cmake -S . -B build -DMF_WERROR=ON -DMF_UCHARDET=ON
cmake -S . -B build -DMF_BUILD_TESTS=ON && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"
