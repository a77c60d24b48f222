# mf_command(TARGET [STATIC_ALLOWED]): how a shipped command links. By default
# it is a dynamic position-independent executable, hardened (mf_hardening),
# linked with --as-needed so that it loads only the shared libraries whose
# symbols it uses: miditext then needs the C library alone. MF_STATIC_COMMAND
# links the commands marked STATIC_ALLOWED statically instead (not midiscan:
# iconv loads its converters as shared objects of the C library, which a
# static program cannot do safely). On Windows the toolchain file decides.
include(CheckPIESupported)
check_pie_supported()
option(MF_STATIC_COMMAND "Link miditext statically (a non-PIE executable without shared libraries)" OFF)

function(mf_command target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC_ALLOWED" "" "")
  target_link_libraries(${target} PRIVATE mf_warnings mf_hardening)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  if(WIN32)
    return()
  endif()
  if(arg_STATIC_ALLOWED AND MF_STATIC_COMMAND)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_link_options(${target} PRIVATE -static)
  else()
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
      target_link_options(${target} PRIVATE LINKER:--as-needed)
    endif()
  endif()
endfunction()
