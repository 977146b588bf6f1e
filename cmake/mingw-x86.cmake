# Cross-build for 32-bit Windows with MinGW-w64 (posix thread model).
# 32-bit programs cannot run on our Linux machines: this build is compiled and linked only.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZTV_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZTV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZTV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZTV_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${ZTV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
