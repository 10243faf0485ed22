# The Windows build (cmake/WindowsToolchain.cmake): the window on the Win32 API (platform/win32),
# varnelio-batch and the Qt-free tests, linked statically into programs that need nothing beside
# them, Unicode at every system call.
# Not cross-built yet: libheif, libavif and libjxl (HEIF, AVIF and JPEG XL, --target-quality).
set(VARNELIO_HEIF OFF CACHE BOOL "" FORCE)
set(VARNELIO_JXL OFF CACHE BOOL "" FORCE)
# Windows 7 and later; the W functions; 64-bit file offsets on i686 too.
# The C library's localtime_r and gmtime_r; expat linked statically (XML_STATIC: its functions are not
# imported from a DLL).
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _FILE_OFFSET_BITS=64 __USE_MINGW_ANSI_STDIO=1 _POSIX_THREAD_SAFE_FUNCTIONS XML_STATIC)
# Static libraries only (the platform's own setting, made after the toolchain's, prefers .dll.a).
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)
# A 64-bit time_t on i686 too, as x86-64 has: dates past 2038 are kept.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    add_compile_definitions(__MINGW_USE_VC2005_COMPAT)
endif()
# No debugging symbols in the programs: Windows debuggers read none of GCC's, and a start maps less.
add_link_options(-static -static-libgcc -static-libstdc++ -s)
# The libraries the Linux build opens when it first needs them are linked in (LoadedLibraries.cmake).
set(VARNELIO_LINK_LOADED_LIBRARIES ON)
