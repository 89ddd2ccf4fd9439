# aarch64-linux-gnu.cmake -- cross build for 64-bit Arm Linux with Debian's cross compiler, run under qemu-user
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The cross compiler's own sysroot, and / for Debian's arm64 packages (multiarch: libraries in
# /usr/lib/aarch64-linux-gnu, headers shared in /usr/include).
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Linked statically: a dynamic binary under qemu-user would take its loader from the cross
# compiler's folder but, once Debian's own arm64 libraries are installed (multiarch, for libpng),
# could meet a libc of another build in /lib/aarch64-linux-gnu, and hang.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# The static forms of what the programs take from Debian's arm64 packages (libpng-dev:arm64).
foreach(library PNG:png16 ZLIB:z)
  string(REPLACE ":" ";" library ${library})
  list(GET library 0 package)
  list(GET library 1 name)
  if(EXISTS /usr/lib/aarch64-linux-gnu/lib${name}.a)
    set(${package}_LIBRARY_RELEASE /usr/lib/aarch64-linux-gnu/lib${name}.a CACHE FILEPATH "")
  endif()
endforeach()

# CTest runs the programs through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
