# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers, the variant with POSIX threads (the plain
# x86_64-w64-mingw32-g++ has no std::thread or std::mutex). Libraries and packages are looked for only under
# the MinGW root, so that nothing of the build machine's own (Qt, GoogleTest) is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VARKON_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VARKON_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VARKON_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VARKON_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VARKON_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
