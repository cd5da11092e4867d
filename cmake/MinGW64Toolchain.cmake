# Cross-builds ky-convert.exe for 64-bit Windows with Debian's MinGW-w64 (its posix-thread flavour,
# which std::thread needs), linked statically so that the .exe needs only Windows' own DLLs.
# KY_WINDOWS_DEPS: the prefix where scripts/windows built libspng and giflib.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KY_MINGW_TRIPLE}-windres)

set(KY_WINDOWS_DEPS "" CACHE PATH "Prefix of libspng and giflib built for MinGW")
set(CMAKE_FIND_ROOT_PATH /usr/${KY_MINGW_TRIPLE} ${KY_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the MinGW libraries' .pc files only, never the build machine's.
if(KY_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${KY_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(ZLIB_USE_STATIC_LIBS ON)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Programs built here run under Wine, for try_run and the tests.
find_program(KY_WINE wine)
if(KY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KY_WINE})
endif()
