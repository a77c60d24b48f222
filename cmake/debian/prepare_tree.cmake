# Run by cpack after it has installed the files into its staging tree: makes
# of it what a Debian package holds. The licence becomes the copyright file,
# a changelog is added, the manual page and the changelog are compressed, and
# the objects lose their debugging and build notes as Debian's own packages do.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_MF_DOCDIR}")
find_program(GZIP gzip REQUIRED)

# The copyright file in the machine-readable format, from LICENSE: its
# "Copyright (c)" line, then the licence text indented, blank lines as ".".
file(STRINGS "${CPACK_RESOURCE_FILE_LICENSE}" lines)
set(MF_COPYRIGHT "")
set(MF_LICENSE_TEXT "")
set(in_text FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^Copyright \\(c\\) (.*)$")
    set(MF_COPYRIGHT "${CMAKE_MATCH_1}")
    set(in_text TRUE)
  elseif(in_text)
    if(line STREQUAL "")
      string(APPEND MF_LICENSE_TEXT " .\n")
    else()
      string(APPEND MF_LICENSE_TEXT " ${line}\n")
    endif()
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" MF_LICENSE_TEXT "${MF_LICENSE_TEXT}")
string(REGEX REPLACE "\n$" "" MF_LICENSE_TEXT "${MF_LICENSE_TEXT}")
if(MF_COPYRIGHT STREQUAL "" OR MF_LICENSE_TEXT STREQUAL "")
  message(FATAL_ERROR "${CPACK_RESOURCE_FILE_LICENSE} holds no \"Copyright (c)\" line and text")
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${doc}/copyright" @ONLY)
file(REMOVE "${doc}/LICENSE")

# The date honours SOURCE_DATE_EPOCH, for a reproducible package.
string(TIMESTAMP MF_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${doc}/changelog" @ONLY)

foreach(file "${doc}/changelog" "${root}/${CPACK_MF_MANDIR}/man1/miditext.1"
    "${root}/${CPACK_MF_MANDIR}/man1/midiscan.1")
  execute_process(COMMAND "${GZIP}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

if(CPACK_MF_STRIP)
  set(notes --remove-section=.comment --remove-section=.note)
  foreach(program miditext midiscan)
    execute_process(COMMAND "${CPACK_MF_STRIP}" ${notes} "${root}/${CPACK_MF_BINDIR}/${program}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  execute_process(COMMAND "${CPACK_MF_STRIP}" --strip-debug ${notes} --enable-deterministic-archives
    "${root}/${CPACK_MF_LIBDIR}/libmidireader.a" COMMAND_ERROR_IS_FATAL ANY)
endif()
