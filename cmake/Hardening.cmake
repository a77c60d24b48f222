# mf_hardening: Debian's hardening for what the packages ship, on by default
# so that a package built from a plain configure has it: fortified libc calls
# where the compiler optimises (a build without optimisation cannot have
# them) and immediate binding with read-only relocations. Flags given by the
# caller that already choose a _FORTIFY_SOURCE level keep theirs
# (dpkg-buildflags, for instance). Only the shipped targets link it, since
# fortification also turns unchecked results of some libc calls into
# warnings.
option(MF_HARDEN "Build the shipped programs and library with fortified libc calls and immediate binding (ELF platforms)" ON)
add_library(mf_hardening INTERFACE)
set(MF_FORTIFIED OFF)
if(MF_HARDEN AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" mf_build_type)
  set(mf_given_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${mf_build_type}} ${CMAKE_CXX_FLAGS_${mf_build_type}}")
  if(NOT mf_given_flags MATCHES "_FORTIFY_SOURCE")
    target_compile_definitions(mf_hardening INTERFACE
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    # Known here for a single-configuration build only; the tests check it.
    if(mf_build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
      set(MF_FORTIFIED ON)
    endif()
  endif()
  target_link_options(mf_hardening INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
