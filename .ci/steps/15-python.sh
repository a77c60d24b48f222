# The Python module, installed as python/README.md says: a venv of Debian's
# Python (/usr/bin/python3, whatever else is first on PATH), the module
# built from the tree with warnings as errors, its pytest suite against the
# built command and the corpus, then a wheel made through an sdist as
# python3 -m build makes it, installed alone in a venv of its own. Last,
# the suite again over the extension built with ASan and UBSan, which
# Debian's Python loads through LD_PRELOAD.
need cmake g++ make libuchardet-dev libutf8proc-dev pkgconf python3-dev python3-venv python3-pip python3-setuptools \
    python3-wheel pybind11-dev python3-pandas python3-pytest python3-build
python_step() {
    cmake -S . -B build -DMF_WERROR=ON >/dev/null
    cmake --build build -j"$jobs" --target midiscan
    rm -rf build-python
    /usr/bin/python3 -m venv --system-site-packages build-python/venv
    MIDISCAN_CMAKE_ARGS=-DMF_WERROR=ON CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
        build-python/venv/bin/python -m pip install --no-build-isolation ./python
    (cd build-python && MIDISCAN=../build/midiscan venv/bin/python -m pytest -p no:cacheprovider ../python/tests)
    MIDISCAN_CMAKE_ARGS=-DMF_WERROR=ON CMAKE_BUILD_PARALLEL_LEVEL=$jobs \
        /usr/bin/python3 -m build --no-isolation --outdir build-python/dist python
    # The wheel installs alone, without a build, and reads the example.
    /usr/bin/python3 -m venv build-python/wheel-venv
    build-python/wheel-venv/bin/python -m pip install --no-index build-python/dist/midiscan-*.whl
    (cd build-python && wheel-venv/bin/python -c \
        'import midiscan; assert len(list(midiscan.scan("../examples/karaoke.mid"))) == 17')

    echo "-- the module's suite under ASan and UBSan"
    cmake -S . -B build-python/sanitize -DCMAKE_BUILD_TYPE=Debug -DMF_SANITIZE=ON -DMF_WERROR=ON \
        -DMF_PYTHON=ON -DMF_BUILD_TESTS=OFF -DMF_INSTALL=OFF -DPython3_EXECUTABLE=/usr/bin/python3 >/dev/null
    cmake --build build-python/sanitize -j"$jobs" --target midiscan_python
    mkdir -p build-python/sanitize/package/midiscan
    cp python/midiscan/__init__.py python/midiscan/__init__.pyi python/midiscan/py.typed \
        build-python/sanitize/python/_engine*.so build-python/sanitize/package/midiscan/
    (cd build-python && PYTHONPATH=sanitize/package MIDISCAN=../build/midiscan ASAN_OPTIONS=detect_leaks=0 \
        LD_PRELOAD="$(gcc -print-file-name=libasan.so) $(gcc -print-file-name=libubsan.so)" \
        /usr/bin/python3 -m pytest -p no:cacheprovider ../python/tests)
}
python_step
unset -f python_step
