# Build with warnings as errors, then the README's test command (which asks
# for the tests, so that a missing GoogleTest stops it).
need cmake g++ make libgtest-dev python3
cmake -S . -B build -DMF_WERROR=ON
cmake -S . -B build -DMF_BUILD_TESTS=ON && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"
