# `cpack -G DEB` in the build folder makes two packages, split the way Debian
# splits a library and its tools, each installable alone:
#   miditext_VERSION_ARCH.deb           the commands and their manual pages
#   libmidireader-dev_VERSION_ARCH.deb  the reader's header, static library,
#                                       CMake package, pkg-config file, docs
# Each install component of cmake/Install.cmake is one package.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${MF_COMMAND_COMPONENT} ${MF_DEV_COMPONENT})
set(CPACK_PACKAGE_NAME miditext)
set(CPACK_PACKAGE_VENDOR "the miditext authors")
set(CPACK_PACKAGE_CONTACT "miditext developers <dev@miditext.invalid>")
# Each package's summary is the first line of its own description below; an
# empty project summary keeps cpack from putting one line in front of both.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

string(TOUPPER ${MF_COMMAND_COMPONENT} command)
set(CPACK_DEBIAN_${command}_PACKAGE_NAME miditext)
set(CPACK_DEBIAN_${command}_PACKAGE_SECTION sound)
# The shared libraries the commands link (libuchardet0 and libarchive13 where
# the build found them) become the package's dependencies through
# dpkg-shlibdeps; building the package needs their -dev packages.
set(CPACK_DEBIAN_${command}_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_${command}_DESCRIPTION [[list the text events of a Standard MIDI File
miditext writes every text carried in a Standard MIDI File (track names,
lyrics, markers, copyright notices and the other text meta-events) to
standard output, one line each, in file order. Bytes outside printable
ASCII are written as question marks, so that a file cannot send control
sequences to a terminal.
.
midiscan reads any number of files and folders in one process and writes
every text event with its file, track, tick, time in seconds and type, the
text decoded to UTF-8, as tab-separated lines, JSON Lines or the plain
lyrics of each file. It reads tar, compressed tar, zip and 7z archives in
place, member by member, and runs worker processes on every core.]])

string(TOUPPER ${MF_DEV_COMPONENT} dev)
set(CPACK_DEBIAN_${dev}_PACKAGE_NAME libmidireader-dev)
set(CPACK_DEBIAN_${dev}_PACKAGE_SECTION libdevel)
# A program that links the static C++ library needs the C++ runtime's
# development files, which g++ brings (also to a C programmer).
set(CPACK_DEBIAN_${dev}_PACKAGE_SUGGESTS "g++")
set(CPACK_DEBIAN_${dev}_DESCRIPTION [[hook-driven reader of Standard MIDI Files (development files)
midireader reads a Standard MIDI File one byte at a time through a byte
source that its caller installs, and hands each decoded item (header,
tracks, channel messages, system-exclusive messages, meta-events) to the
hook installed for it.
.
This package holds the static library for C and C++, its header, a CMake
package (midireader::midireader) and a pkg-config file. The command built
on it is in the package miditext.]])

# Debian's own files (copyright, changelog, compressed manual pages) are
# added to cpack's staging trees, and the objects are stripped as Debian
# strips them, so that a plain install stays as it is.
set(CPACK_MF_PACKAGES "${MF_COMMAND_COMPONENT}=miditext;${MF_DEV_COMPONENT}=libmidireader-dev")
set(CPACK_MF_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_MF_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_MF_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_MF_STRIP ${CMAKE_STRIP})
set(CPACK_MF_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/prepare_tree.cmake)
include(CPack)
