# Install rules: the command, the reader library with its header, a CMake
# package (midireader::midireader), a pkg-config file, the manual page, and
# the README and licence.
include(CMakePackageConfigHelpers)

# Two components, one Debian package each: the commands with their manual
# pages, and the library's development files with the docs. A plain install
# takes both.
set(MF_COMMAND_COMPONENT command)
set(MF_DEV_COMPONENT dev)

set(MF_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/midireader)
# The header goes into a folder of its own, so that its short name cannot
# clash with another package's in a shared include folder; consumers put that
# folder on their include path and write #include "midi_reader.h".
set(MF_HEADER_DIR ${CMAKE_INSTALL_INCLUDEDIR}/midireader)

# midireader is a static C++ library: whoever links it needs the C++ runtime,
# also a program written in C and linked by the C compiler. The runtime is
# what the C++ compiler links beyond what the C compiler links anyway
# (libstdc++ and libm for GCC, libc++ for Clang with libc++).
set(MF_CXX_RUNTIME ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
if(CMAKE_C_IMPLICIT_LINK_LIBRARIES)
  list(REMOVE_ITEM MF_CXX_RUNTIME ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
endif()
list(REMOVE_DUPLICATES MF_CXX_RUNTIME)
set(MF_CXX_RUNTIME_FLAGS "")
foreach(library IN LISTS MF_CXX_RUNTIME)
  # A program linked by the C++ compiler has the runtime already.
  target_link_libraries(midireader INTERFACE "$<$<NOT:$<LINK_LANGUAGE:CXX>>:${library}>")
  if(IS_ABSOLUTE "${library}" OR library MATCHES "^-")
    string(APPEND MF_CXX_RUNTIME_FLAGS " ${library}")
  else()
    string(APPEND MF_CXX_RUNTIME_FLAGS " -l${library}")
  endif()
endforeach()

install(TARGETS miditext RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${MF_COMMAND_COMPONENT})
install(TARGETS midiscan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${MF_COMMAND_COMPONENT})
install(TARGETS midireader EXPORT midireaderTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${MF_DEV_COMPONENT}
  PUBLIC_HEADER DESTINATION ${MF_HEADER_DIR} COMPONENT ${MF_DEV_COMPONENT})
install(EXPORT midireaderTargets
  NAMESPACE midireader::
  DESTINATION ${MF_CMAKE_PACKAGE_DIR}
  COMPONENT ${MF_DEV_COMPONENT})

configure_package_config_file(cmake/midireaderConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/midireaderConfig.cmake
  INSTALL_DESTINATION ${MF_CMAKE_PACKAGE_DIR})
# While the major version is 0, a new minor version may break callers.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/midireaderConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/midireaderConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/midireaderConfigVersion.cmake
  DESTINATION ${MF_CMAKE_PACKAGE_DIR}
  COMPONENT ${MF_DEV_COMPONENT})

# The pkg-config file finds the prefix from its own place, so that the tree
# works wherever it is installed (`cmake --install --prefix`, DESTDIR,
# `dpkg -x`).
set(MF_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
function(mf_pc_path variable dir)
  if(IS_ABSOLUTE "${dir}")
    set(${variable} "${dir}" PARENT_SCOPE)
  else()
    set(${variable} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
file(RELATIVE_PATH MF_PC_TO_PREFIX /prefix/${MF_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" MF_PC_TO_PREFIX "${MF_PC_TO_PREFIX}")
mf_pc_path(MF_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
mf_pc_path(MF_PC_INCLUDEDIR ${MF_HEADER_DIR})
configure_file(cmake/midireader.pc.in ${CMAKE_CURRENT_BINARY_DIR}/midireader.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/midireader.pc DESTINATION ${MF_PC_DIR}
  COMPONENT ${MF_DEV_COMPONENT})

install(FILES doc/miditext.1 doc/midiscan.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT ${MF_COMMAND_COMPONENT})
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT ${MF_DEV_COMPONENT})
