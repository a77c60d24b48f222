# `cpack -G DEB` in the build folder makes miditext_VERSION_ARCH.deb: the
# command with its manual page, and the reader library for programmers.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME miditext)
set(CPACK_PACKAGE_VENDOR "the miditext authors")
set(CPACK_PACKAGE_CONTACT "miditext developers <dev@miditext.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list the text events of a Standard MIDI File")
set(CPACK_PACKAGE_DESCRIPTION [[
miditext writes every text carried in a Standard MIDI File (track names,
lyrics, markers, copyright notices and the other text meta-events) to
standard output, one line each, in file order. Bytes outside printable
ASCII are written as question marks, so that a file cannot send control
sequences to a terminal.
.
The package also holds midireader, the hook-driven reader of Standard MIDI
Files that miditext is built on, as a static library for C and C++ with its
header, a CMake package and a pkg-config file.]])
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A program that links the static C++ library needs the C++ runtime's
# development files, which g++ brings (also to a C programmer).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "g++")

# Debian's own files (copyright, changelog, compressed manual page) are added
# to cpack's staging tree, and the objects are stripped as Debian strips
# them, so that a plain install stays as it is.
set(CPACK_MF_DOCDIR ${CMAKE_INSTALL_DOCDIR})
set(CPACK_MF_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_MF_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(CPACK_MF_STRIP ${CMAKE_STRIP})
set(CPACK_MF_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/prepare_tree.cmake)
include(CPack)
