# Run by cpack after it has installed each component into its staging tree:
# makes of each tree what a Debian package holds. Every package gets its own
# folder under /usr/share/doc with the copyright file (from the licence) and
# a changelog; the manual pages and the changelog are compressed, and the
# objects lose their debugging and build notes as Debian's own packages do.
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

# The date honours SOURCE_DATE_EPOCH, for reproducible packages.
string(TIMESTAMP MF_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

function(mf_gzip file)
  execute_process(COMMAND "${GZIP}" -9nf "${file}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# CPACK_MF_PACKAGES: "component=package;..."
foreach(pair IN LISTS CPACK_MF_PACKAGES)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${root}")
    message(FATAL_ERROR "no staging tree for the component ${component} at ${root}")
  endif()

  # A plain install puts the docs in the project's folder; each package has
  # a folder of its own name.
  set(doc "${root}/share/doc/${package}")
  if(NOT "${root}/${CPACK_MF_DOCDIR}" STREQUAL "${doc}" AND IS_DIRECTORY "${root}/${CPACK_MF_DOCDIR}")
    file(RENAME "${root}/${CPACK_MF_DOCDIR}" "${doc}")
  endif()
  file(MAKE_DIRECTORY "${doc}")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/copyright.in" "${doc}/copyright" @ONLY)
  file(REMOVE "${doc}/LICENSE")
  configure_file("${CMAKE_CURRENT_LIST_DIR}/changelog.in" "${doc}/changelog" @ONLY)
  mf_gzip("${doc}/changelog")

  file(GLOB pages "${root}/${CPACK_MF_MANDIR}/man*/*.[1-9]")
  foreach(page IN LISTS pages)
    mf_gzip("${page}")
  endforeach()

  if(CPACK_MF_STRIP)
    set(notes --remove-section=.comment --remove-section=.note)
    file(GLOB programs "${root}/${CPACK_MF_BINDIR}/*")
    foreach(program IN LISTS programs)
      execute_process(COMMAND "${CPACK_MF_STRIP}" ${notes} "${program}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(GLOB archives "${root}/${CPACK_MF_LIBDIR}/*.a")
    foreach(archive IN LISTS archives)
      execute_process(COMMAND "${CPACK_MF_STRIP}" --strip-debug ${notes} --enable-deterministic-archives
        "${archive}" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
endforeach()
