# Cross build of the delivered programs (DAZizarud.exe, unzip.exe) for 32-bit
# Windows. The win32 thread model's run-time needs no threading library: the
# programs have one thread, and the -posix model would link winpthread into
# each of them. The tests are built by cmake/mingw-i686.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)
# Archives that keep the link-time optimiser's intermediate code.
set(CMAKE_AR     /usr/bin/i686-w64-mingw32-gcc-ar-win32)
set(CMAKE_RANLIB /usr/bin/i686-w64-mingw32-gcc-ranlib-win32)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
