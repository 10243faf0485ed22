# Cross-building for Windows with MinGW-w64's posix-thread compilers (the win32-thread ones lack
# std::thread). VARNELIO_WINDOWS_ARCH is x86_64 or i686; VARNELIO_WINDOWS_PREFIX holds the libraries
# built from Debian's sources (scripts/windows/build-dependencies.sh).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsToolchain.cmake -DVARNELIO_WINDOWS_ARCH=i686 \
#         -DVARNELIO_WINDOWS_PREFIX=build-windows/i686/prefix ...
set(CMAKE_SYSTEM_NAME Windows)
# The checks' own projects read this file again: they get the same two settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNELIO_WINDOWS_ARCH VARNELIO_WINDOWS_PREFIX)
if(NOT VARNELIO_WINDOWS_ARCH)
    set(VARNELIO_WINDOWS_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VARNELIO_WINDOWS_ARCH})
set(triple ${VARNELIO_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_FIND_ROOT_PATH ${VARNELIO_WINDOWS_PREFIX} /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VARNELIO_WINDOWS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} ${VARNELIO_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${triple}/lib/pkgconfig)
endif()
set(PKG_CONFIG_ARGN --static)
# On i686 float and double arithmetic goes through SSE2, as on x86-64, so that every library
# computes as the Linux build does; long double stays the x87's 80-bit type.
if(VARNELIO_WINDOWS_ARCH STREQUAL "i686")
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
endif()
# Wine, through a wrapper that starts a program again when Wine itself failed to start it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows/wine-run)
