# Cross build for 64-bit arm Linux with Debian's cross compiler. The programs
# run under qemu's user-mode emulator, so that the NEON fill of the reader's
# skip of channel runs is tested on an x86 machine:
#   cmake -S . -B build-arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Headers and libraries come from the target's tree only, programs from the
# build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without qemu the programs still build; they just cannot run here.
find_program(MF_QEMU_AARCH64 qemu-aarch64-static)
if(MF_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MF_QEMU_AARCH64};-L;/usr/aarch64-linux-gnu)
endif()
