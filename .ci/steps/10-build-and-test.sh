# Build with warnings as errors, then the README's test command; clang and lld
# make it the fast build (link-time optimised, the command static).
need cmake g++ clang lld make libgtest-dev python3
cmake -S . -B build -DMF_WERROR=ON
cmake -S . -B build && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"
