# Cross-build for 64-bit Windows from Debian with mingw-w64 (package mingw-w64):
#   cmake -S . -B build-windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
# The posix thread model gives std::thread and std::mutex; the runtime is linked in
# statically so the programs need no DLL beside them (libstdc++, libgcc, winpthread, zlib).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KORVAL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVAL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVAL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVAL_MINGW}-windres)

# Libraries and headers from the mingw tree only; programs (generators) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${KORVAL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib's import library would make the programs need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)
