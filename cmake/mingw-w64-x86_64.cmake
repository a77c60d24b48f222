# Cross build for 64-bit Windows with Debian's mingw-w64. The programs run
# under wine, so that plain ctest runs the Windows test binaries:
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix thread model: GoogleTest needs std::mutex, which the win32 model
# of this compiler lacks.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Headers and libraries come from the target's tree only, programs (python3,
# wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe carries its own copy of the GCC runtime, the C++ library and the
# thread library, so it runs without any mingw DLL beside it: it imports only
# the system's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Without wine the programs still build; they just cannot run here.
find_program(MF_WINE wine)
if(MF_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MF_WINE})
endif()
