# The fast release build of the commands.
#
# Included twice from the top-level CMakeLists.txt:
#  - before project(): picks clang and lld for a plain native build that names
#    no compiler (no CC/CXX, no -DCMAKE_CXX_COMPILER, no toolchain, no
#    sanitizer or fuzz build), since clang's link-time optimisation sees that
#    the command installs one byte source only and calls it directly instead
#    of through the Mf_getc pointer (gcc keeps the indirect call). An install
#    into /usr, a distribution's package, keeps the default compiler (gcc on
#    Debian): clang 14 with glibc 2.36 fortifies none of the libc calls that
#    the commands make from C++, which the package's hardening check requires;
#  - after it: defines mf_fast_command(), which a command target calls.
#
# mf_fast_command(TARGET LIBRARIES lib...) compiles the named libraries'
# sources once more, with link-time optimisation, into an object library that
# TARGET links in their place. The libraries themselves stay plain, so that the
# installed libmidireader.a holds machine code that any compiler links. In a
# release build the command is linked statically (a lean start-up: fewer
# system calls and page faults per run) unless MF_STATIC_COMMAND is off, as it
# is by default for an install into /usr, a distribution's package, which
# keeps the C library shared; there --as-needed drops every library that the
# command does not use.

if(NOT DEFINED MF_FAST_BUILD_DEFINED)
  # ---- Before project(): the compiler -------------------------------------
  set(MF_FAST_BUILD_DEFINED TRUE)
  if(NOT DEFINED CMAKE_CXX_COMPILER AND NOT DEFINED CMAKE_C_COMPILER
     AND NOT DEFINED ENV{CXX} AND NOT DEFINED ENV{CC} AND NOT CMAKE_TOOLCHAIN_FILE
     AND NOT MF_SANITIZE AND NOT MF_FUZZ AND NOT DEFINED MF_FAST_BUILD
     AND NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    find_program(MF_FAST_CLANG NAMES clang clang-14)
    find_program(MF_FAST_CLANGXX NAMES clang++ clang++-14)
    find_program(MF_FAST_LLD NAMES ld.lld ld.lld-14)
    if(MF_FAST_CLANG AND MF_FAST_CLANGXX AND MF_FAST_LLD)
      set(CMAKE_C_COMPILER ${MF_FAST_CLANG})
      set(CMAKE_CXX_COMPILER ${MF_FAST_CLANGXX})
    endif()
  endif()
  return()
endif()

# ---- After project(): the command targets ----------------------------------
get_property(mf_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
set(mf_fast_default OFF)
if(NOT mf_multi_config AND CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT MF_SANITIZE AND NOT MF_FUZZ
   AND NOT CMAKE_CROSSCOMPILING AND CMAKE_CXX_COMPILER_ID MATCHES "^(Clang|GNU)$")
  set(mf_fast_default ON)
endif()
option(MF_FAST_BUILD "Link-time optimisation of the commands (clang with lld, else gcc)"
       ${mf_fast_default})
set(mf_static_default ON)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(mf_static_default OFF)
endif()
option(MF_STATIC_COMMAND "Link the commands statically (fast build only)" ${mf_static_default})

if(MF_FAST_BUILD)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(MF_FAST_LLD NAMES ld.lld ld.lld-14)
    if(MF_FAST_LLD)
      set(MF_FAST_COMPILE_OPTIONS -flto)
      set(MF_FAST_LINK_OPTIONS -flto -fuse-ld=lld)
    else()
      message(STATUS "Fast build: no lld beside clang; the commands are built without LTO")
    endif()
  else()
    set(MF_FAST_COMPILE_OPTIONS -flto=auto)
    set(MF_FAST_LINK_OPTIONS -flto=auto)
  endif()
endif()

function(mf_fast_command target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  if(NOT MF_FAST_BUILD OR WIN32)
    return()  # Windows: the toolchain links every program statically already
  endif()
  if(MF_FAST_COMPILE_OPTIONS)
    set(objects ${target}_lto_objects)
    add_library(${objects} OBJECT)
    foreach(library IN LISTS arg_LIBRARIES)
      get_target_property(sources ${library} SOURCES)
      get_target_property(folder ${library} SOURCE_DIR)
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder})
        target_sources(${objects} PRIVATE ${source})
      endforeach()
      foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
        get_target_property(values ${library} ${property})
        if(values)
          set_property(TARGET ${objects} APPEND PROPERTY ${property} ${values})
        endif()
      endforeach()
    endforeach()
    target_link_libraries(${objects} PRIVATE mf_warnings)
    target_compile_options(${objects} PRIVATE ${MF_FAST_COMPILE_OPTIONS})
    # The command links the optimised copy instead of the plain libraries.
    get_target_property(links ${target} LINK_LIBRARIES)
    list(REMOVE_ITEM links ${arg_LIBRARIES})
    set_property(TARGET ${target} PROPERTY LINK_LIBRARIES ${links} ${objects})
    get_target_property(includes ${objects} INCLUDE_DIRECTORIES)
    target_include_directories(${target} PRIVATE ${includes})
    target_compile_options(${target} PRIVATE ${MF_FAST_COMPILE_OPTIONS})
    target_link_options(${target} PRIVATE ${MF_FAST_LINK_OPTIONS})
  endif()
  if(MF_STATIC_COMMAND)
    target_link_options(${target} PRIVATE -static)
  else()
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
endfunction()
