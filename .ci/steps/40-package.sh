# Install, package and document: the manual page is lint-clean; the install
# tree of `build` (step 10) holds what it should, split into the command's
# and the library's components; C programs build against it with
# find_package and with pkg-config and list the example; the recovery
# examples read a malformed file between two good ones; the two Debian
# packages build as the README says, pass lintian, hold their own files,
# and their binary and library work unpacked (and, on a CI machine, each
# installs and removes alone). The whole test suite runs on the package's
# build, over the very programs that went into the package.
need cmake g++ make pkgconf man-db dpkg-dev file lintian libuchardet-dev libutf8proc-dev libgtest-dev python3 midicsv libarchive-dev procps parallel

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
    for file in bin/miditext bin/midiscan lib/libmidireader.a include/midireader/midi_reader.h \
        lib/cmake/midireader/midireaderConfig.cmake lib/cmake/midireader/midireaderConfigVersion.cmake \
        lib/pkgconfig/midireader.pc share/man/man1/miditext.1 share/man/man1/midiscan.1 \
        share/doc/miditext/README.md share/doc/miditext/LICENSE; do
        [[ -f $prefix/$file ]] || { echo "not installed: $file"; return 1; }
    done
    "$prefix/bin/miditext" examples/karaoke.mid | cmp - <(build/miditext examples/karaoke.mid)
    check_linkage "$prefix/bin/miditext" "pie;now;relro;libc-only"
    "$prefix/bin/midiscan" examples/karaoke.mid | cmp - <(build/midiscan examples/karaoke.mid)
    grep -q '^#define MF_VERSION_MAJOR [0-9]' "$prefix/include/midireader/midi_reader.h"

    echo "-- components: the command's files, and the library's"
    cmake --install build --component command --prefix "$scratch/command" >/dev/null
    cmake --install build --component dev --prefix "$scratch/dev" >/dev/null
    if (cd "$scratch/command" && find . -type f | grep -Ev '^\./(bin|share/man/man1)/'); then
        echo "the command component holds more than programs and manual pages"; return 1
    fi
    if (cd "$scratch/dev" && find . -type f | grep -E '^\./(bin|share/man)/'); then
        echo "the dev component holds programs or manual pages"; return 1
    fi
    diff <(cd "$prefix" && find . -type f | LC_ALL=C sort) \
        <( (cd "$scratch/command" && find . -type f; cd "$scratch/dev" && find . -type f) | LC_ALL=C sort)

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

    # Optimised, where gcc's -Wclobbered looks at what setjmp may lose.
    echo "-- recovery examples: a malformed file between two good ones"
    cmake -S examples/recovery -B "$scratch/recovery" -DCMAKE_PREFIX_PATH="$prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="${cflags[*]} -Wclobbered" \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror" \
        >/dev/null
    cmake --build "$scratch/recovery" -j"$jobs" >/dev/null
    head -c -1 examples/karaoke.mid >"$scratch/cut.mid"
    local program status
    for program in read_files_c read_files_cpp; do
        status=0
        "$scratch/recovery/$program" examples/karaoke.mid "$scratch/cut.mid" examples/karaoke.mid \
            >"$scratch/$program.txt" || status=$?
        cat "$scratch/$program.txt"
        diff -u - "$scratch/$program.txt" <<EXPECTED
examples/karaoke.mid: 17 texts
$scratch/cut.mid: malformed after 17 texts: premature EOF
examples/karaoke.mid: 17 texts
EXPECTED
        [[ $status == 1 ]] || { echo "$program ended with status $status, not 1"; return 1; }
    done

    # Built as the README says: the packages are configured for /usr, so
    # that the library goes to the multiarch folder; the hardening flags are
    # the build's own.
    echo "-- Debian packages"
    rm -rf build-deb
    cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DMF_BUILD_TESTS=OFF -DMF_WERROR=ON >/dev/null
    cmake --build build-deb -j"$jobs" >/dev/null
    (cd build-deb && cpack -G DEB >/dev/null)
    local packed
    packed=$(sha256sum build-deb/miditext build-deb/midiscan)
    local command_deb dev_deb deb
    command_deb=$(echo build-deb/miditext_*.deb)
    dev_deb=$(echo build-deb/libmidireader-dev_*.deb)
    for deb in "$command_deb" "$dev_deb"; do
        dpkg-deb --info "$deb"
        dpkg-deb --contents "$deb"
        lintian --fail-on error,warning,info,pedantic --display-info --pedantic --color never "$deb"
    done
    if dpkg-deb --contents "$command_deb" | awk '{print $6}' | grep -v '/$' |
        grep -Ev '^\./usr/(bin/|share/man/man1/|share/doc/miditext/)'; then
        echo "$command_deb holds files of another package"; return 1
    fi
    if dpkg-deb --contents "$dev_deb" | awk '{print $6}' | grep -E '^\./usr/(bin|share/man)/'; then
        echo "$dev_deb holds programs or manual pages"; return 1
    fi

    # One version: the packages', the pkg-config file's, the CMake package's
    # and the header's.
    version=$(dpkg-deb --field "$command_deb" Version)
    [[ $(dpkg-deb --field "$dev_deb" Version) == "$version" ]]
    [[ $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion midireader) == "$version" ]]
    grep -q "set(PACKAGE_VERSION \"$version\")" "$prefix/lib/cmake/midireader/midireaderConfigVersion.cmake"
    [[ $(sed -n 's/^#define MF_VERSION_\(MAJOR\|MINOR\|PATCH\) //p' \
        "$prefix/include/midireader/midi_reader.h" | paste -sd.) == "$version" ]]

    echo "-- the packaged binary"
    dpkg-deb -x "$command_deb" "$scratch/root"
    "$scratch/root/usr/bin/miditext" examples/karaoke.mid | tee "$scratch/listing.txt"
    check_linkage "$scratch/root/usr/bin/miditext" "pie;now;relro;libc-only;fortified"
    check_linkage "$scratch/root/usr/bin/midiscan" "pie;now;relro;fortified"
    build/miditext examples/karaoke.mid | cmp - "$scratch/listing.txt"
    "$scratch/root/usr/bin/midiscan" --lyrics examples/karaoke.mid |
        cmp - <(build/midiscan --lyrics examples/karaoke.mid)

    echo "-- consumer with pkg-config against the unpacked library package"
    dpkg-deb -x "$dev_deb" "$scratch/dev-root"
    local pc_dir
    pc_dir=$(dirname "$(find "$scratch/dev-root" -name midireader.pc)")
    # shellcheck disable=SC2046 # pkg-config prints separate words
    cc "${cflags[@]}" -Wl,--no-as-needed examples/consumer/midi_outline.c \
        $(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs midireader) -o "$scratch/midi_outline_deb"
    check_consumer "$scratch/midi_outline_deb"

    # Installing touches the machine: only on a CI machine of its own.
    if [[ ${CI:-} == true && $(id -u) == 0 ]]; then
        echo "-- each package installs and removes alone"
        check_install_alone "$command_deb" miditext 'miditext examples/karaoke.mid | cmp - "$1"' \
            "$scratch/listing.txt"
        check_install_alone "$dev_deb" libmidireader-dev \
            'cc examples/consumer/midi_outline.c $(pkg-config --cflags --libs midireader) -o "$1/a" && "$1/a" examples/karaoke.mid | diff - examples/consumer/karaoke-outline.txt' \
            "$scratch"
        dpkg -i "$command_deb" "$dev_deb" >/dev/null
        dpkg -r miditext libmidireader-dev >/dev/null
        echo "both packages installed together and removed"
    fi

    # The same build folder with the tests added: the commands are not built
    # again, so that the suite checks what the packages hold.
    echo "-- the whole test suite on the package's build"
    cmake -S . -B build-deb -DMF_BUILD_TESTS=ON >/dev/null
    cmake --build build-deb -j"$jobs" >/dev/null
    [[ $(sha256sum build-deb/miditext build-deb/midiscan) == "$packed" ]] ||
        { echo "adding the tests changed the packaged commands"; return 1; }
    ctest --test-dir build-deb --output-on-failure -j"$jobs"
}

# check_linkage PROGRAM CHECKS: how PROGRAM is linked (tests/linkage/check_linkage.cmake).
check_linkage() {
    cmake -DREADELF=readelf -DPROGRAM="$1" -DCHECKS="$2" -P tests/linkage/check_linkage.cmake
}

# check_install_alone DEB PACKAGE CHECK ARG: with neither package installed,
# installs DEB alone, runs the shell CHECK (with $1 = ARG), removes it, and
# requires that none of its files is left.
check_install_alone() {
    local deb=$1 package=$2 check=$3 arg=$4 other
    for other in miditext libmidireader-dev; do
        if dpkg-query -W -f='${Status}' "$other" 2>/dev/null | grep -q 'ok installed'; then
            echo "$other is installed already: remove it first"; return 1
        fi
    done
    dpkg -i "$deb"
    bash -c "set -euo pipefail; $check" _ "$arg"
    local files
    files=$(dpkg -L "$package" | while read -r f; do [[ -f $f ]] && echo "$f"; done)
    dpkg -r "$package"
    local f
    for f in $files; do
        [[ ! -e $f ]] || { echo "left after removal: $f"; return 1; }
    done
    echo "$package: installed alone, worked, removed"
}
package_step
unset -f package_step check_consumer check_install_alone check_linkage
