# Cross-builds for 64-bit Windows with Debian's MinGW-w64 (posix threads, which std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The SDK's prefix (Qt and our libraries) is searched as well as MinGW's own.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${CALVETRA_WINDOWS_SDK})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CALVETRA_WINDOWS_SDK)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
