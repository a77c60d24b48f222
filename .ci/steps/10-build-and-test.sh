# Build with warnings as errors, then the README's test command.
need cmake g++ make libgtest-dev python3 libuchardet-dev pkgconf
cmake -S . -B build -DMF_WERROR=ON
cmake -S . -B build && cmake --build build -j && ctest --test-dir build --output-on-failure -j"$(nproc)"
