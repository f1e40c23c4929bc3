# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread model, which
# C++'s threads need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TRAZO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TRAZO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TRAZO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TRAZO_MINGW}-windres)
set(CMAKE_AR ${TRAZO_MINGW}-ar)
set(CMAKE_RANLIB ${TRAZO_MINGW}-ranlib)
set(CMAKE_FIND_ROOT_PATH /usr/${TRAZO_MINGW})
# The libraries built for Windows by scripts/lib/windows-libs.sh.
if(TRAZO_WIN_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${TRAZO_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
