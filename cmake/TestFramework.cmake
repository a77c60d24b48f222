# Decides whether the test suite is built: MF_TESTS. MF_BUILD_TESTS is AUTO
# by default in the top-level project, so that the command builds on a
# machine without GoogleTest (the tests are then left out, said in one line);
# ON requires GoogleTest and stops the configure without it; OFF leaves the
# tests out.
if(PROJECT_IS_TOP_LEVEL)
  set(mf_tests_default AUTO)
else()
  set(mf_tests_default OFF)
endif()
set(MF_BUILD_TESTS ${mf_tests_default} CACHE STRING "Build the test suite: AUTO (when GoogleTest is found), ON or OFF")
set_property(CACHE MF_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)

# An installed GoogleTest is built for this machine, not for a cross target:
# a cross build compiles it from its sources (Debian's googletest package
# ships them).
set(MF_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources for a cross build")

set(MF_TESTS OFF)
if(MF_BUILD_TESTS STREQUAL "AUTO" OR MF_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    set(mf_gtest_found FALSE)
    if(EXISTS ${MF_GTEST_SOURCE_DIR}/CMakeLists.txt AND NOT CMAKE_DISABLE_FIND_PACKAGE_GTest)
      set(mf_gtest_found TRUE)
    endif()
    set(mf_gtest_missing "GoogleTest sources in ${MF_GTEST_SOURCE_DIR} (Debian: googletest)")
  else()
    find_package(GTest QUIET)
    set(mf_gtest_found ${GTest_FOUND})
    set(mf_gtest_missing "GoogleTest (Debian: libgtest-dev)")
  endif()
  if(mf_gtest_found)
    set(MF_TESTS ON)
  elseif(MF_BUILD_TESTS STREQUAL "AUTO")
    message(STATUS "Tests left out: no ${mf_gtest_missing}; the command and the library build without it")
  else()
    message(FATAL_ERROR "MF_BUILD_TESTS is ON, but there is no ${mf_gtest_missing}. "
      "Install it, or configure with -DMF_BUILD_TESTS=OFF to build without the tests.")
  endif()
endif()
