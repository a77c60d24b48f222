# Line and branch coverage of the whole suite (gcc's --coverage, read by
# gcovr): a summary for the project's code and, for the reader, the lines of
# each branch that no test takes (each instance of a template counts apart).
# The hook list is left out: its branches are the tests' checks expanded in
# it. No threshold: it is there to be read.
need cmake g++ make libgtest-dev python3 libuchardet-dev libutf8proc-dev pkgconf gcovr libarchive-dev procps parallel
CC=gcc CXX=g++ cmake -S . -B build-coverage -DCMAKE_BUILD_TYPE=Debug -DMF_BUILD_TESTS=ON -DMF_WERROR=ON \
    -DCMAKE_C_FLAGS="--coverage -O1" -DCMAKE_CXX_FLAGS="--coverage -O1" \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage
cmake --build build-coverage -j"$jobs"
find build-coverage -name '*.gcda' -delete
ctest --test-dir build-coverage --output-on-failure -j"$jobs" >/dev/null
# The full report goes to a file of the build: gcovr replaces the file it
# writes, and as root "-o /dev/null" left a regular file in the device's place.
gcovr -r . build-coverage -j"$jobs" -f reader/ -f lister/ -f scan/ -f escape/ -f midiscan/ -e reader/hook_list.h --exclude-throw-branches \
    --exclude-unreachable-branches --print-summary -o build-coverage/coverage.txt
gcovr -r . build-coverage -j"$jobs" -f reader/ -e reader/hook_list.h --exclude-throw-branches \
    --exclude-unreachable-branches --branches
