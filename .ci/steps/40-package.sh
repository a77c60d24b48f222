# Install, package and document: the manual page is lint-clean; the install
# tree of `build` (step 10) holds what it should; a C program builds against
# it with find_package and with pkg-config and lists the example; the Debian
# package builds, passes lintian, its own binary lists the example, and the
# consumer builds against it too.
need cmake g++ make pkgconf man-db dpkg-dev file lintian libuchardet-dev

package_step() {
    local scratch prefix version
    scratch=$(mktemp -d)
    # shellcheck disable=SC2064 # expand now: the variable is local
    trap "rm -rf '$scratch'; trap - RETURN" RETURN
    prefix=$scratch/prefix

    echo "-- manual page"
    man --warnings -E UTF-8 -l doc/miditext.1 >/dev/null 2>"$scratch/man.err"
    man --warnings -E UTF-8 -l doc/midiscan.1 >/dev/null 2>>"$scratch/man.err"
    if [[ -s $scratch/man.err ]]; then cat "$scratch/man.err"; return 1; fi

    echo "-- install into a temporary prefix"
    cmake --install build --prefix "$prefix" >/dev/null
    (cd "$prefix" && find . -mindepth 1 | LC_ALL=C sort)
    local file
    for file in bin/miditext bin/midiscan share/man/man1/midiscan.1 lib/libmidireader.a include/midireader/midi_reader.h \
        lib/cmake/midireader/midireaderConfig.cmake lib/cmake/midireader/midireaderConfigVersion.cmake \
        lib/pkgconfig/midireader.pc share/man/man1/miditext.1 \
        share/doc/miditext/README.md share/doc/miditext/LICENSE; do
        [[ -f $prefix/$file ]] || { echo "not installed: $file"; return 1; }
    done
    "$prefix/bin/miditext" examples/karaoke.mid | cmp - <(build/miditext examples/karaoke.mid)
    "$prefix/bin/midiscan" examples/karaoke.mid | cmp - <(build/midiscan examples/karaoke.mid)

    # The consumer is C only and linked by the C compiler: the package files
    # must bring the C++ runtime of the static C++ library. --no-as-needed
    # keeps every library named on the link line in the program, so that
    # readelf shows whether the runtime reached the linker.
    local cflags=(-std=c99 -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
    check_consumer() {
        "$1" examples/karaoke.mid >"$1.txt"
        diff -u examples/consumer/karaoke-outline.txt "$1.txt"
        readelf -d "$1" | grep -q 'NEEDED.*libstdc++' ||
            { echo "$1: the C++ runtime is missing from its link"; return 1; }
    }

    echo "-- consumer with find_package"
    cmake -S examples/consumer -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_C_FLAGS="${cflags[*]}" -DCMAKE_EXE_LINKER_FLAGS=-Wl,--no-as-needed >/dev/null
    cmake --build "$scratch/consumer" -j"$jobs" >/dev/null
    check_consumer "$scratch/consumer/midi_outline"
    cat "$scratch/consumer/midi_outline.txt"

    echo "-- consumer with pkg-config"
    # shellcheck disable=SC2046 # pkg-config prints separate words
    cc "${cflags[@]}" -Wl,--no-as-needed examples/consumer/midi_outline.c \
        $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs midireader) \
        -o "$scratch/midi_outline"
    check_consumer "$scratch/midi_outline"

    # The package is configured for /usr, so that the library goes to the
    # multiarch folder, and built with Debian's hardening flags.
    echo "-- Debian package"
    flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
    CFLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" CXXFLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
        LDFLAGS="$(flags LDFLAGS)" \
        cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DMF_BUILD_TESTS=OFF -DMF_WERROR=ON >/dev/null
    cmake --build build-deb -j"$jobs" >/dev/null
    rm -f build-deb/*.deb
    (cd build-deb && cpack -G DEB >/dev/null)
    local deb
    deb=$(echo build-deb/miditext_*.deb)
    dpkg-deb --info "$deb"
    lintian --fail-on error,warning --display-info --pedantic --color never "$deb"

    # One version: the package's, the pkg-config file's and the CMake package's.
    version=$(dpkg-deb --field "$deb" Version)
    [[ $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion midireader) == "$version" ]]
    grep -q "set(PACKAGE_VERSION \"$version\")" "$prefix/lib/cmake/midireader/midireaderConfigVersion.cmake"

    echo "-- the packaged binary"
    dpkg-deb -x "$deb" "$scratch/root"
    "$scratch/root/usr/bin/miditext" examples/karaoke.mid | tee "$scratch/listing.txt"
    build/miditext examples/karaoke.mid | cmp - "$scratch/listing.txt"
    "$scratch/root/usr/bin/midiscan" --lyrics examples/karaoke.mid |
        cmp - <(build/midiscan --lyrics examples/karaoke.mid)

    echo "-- consumer with pkg-config against the unpacked package"
    local pc_dir
    pc_dir=$(dirname "$(find "$scratch/root" -name midireader.pc)")
    # shellcheck disable=SC2046 # pkg-config prints separate words
    cc "${cflags[@]}" -Wl,--no-as-needed examples/consumer/midi_outline.c \
        $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs midireader) -o "$scratch/midi_outline_deb"
    check_consumer "$scratch/midi_outline_deb"
}
package_step
unset -f package_step check_consumer flags
