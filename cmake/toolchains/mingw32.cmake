# 32-bit Windows (i686-w64-mingw32, Debian's g++-mingw-w64-i686), run under wine.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw32.cmake \
#         -DFW_HOST_MKASSETS=<native build>/tools/mkassets/... -DFW_WINDOWS_LIBS=<prefix>
# The libraries are the ones tools/build-windows-libs.sh cross-builds; their
# prefix defaults to build-windows-libs/prefix in the source tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(FW_MINGW_TRIPLET i686-w64-mingw32)
# The POSIX thread model: the suite's helpers need std::thread, which the
# win32 model's libstdc++ lacks.
set(CMAKE_C_COMPILER ${FW_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FW_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FW_MINGW_TRIPLET}-windres)

# The toolchain file is read again for every try_compile: the prefix travels
# through the environment there.
if(NOT FW_WINDOWS_LIBS)
  if(DEFINED ENV{FW_WINDOWS_LIBS})
    set(FW_WINDOWS_LIBS $ENV{FW_WINDOWS_LIBS})
  else()
    get_filename_component(FW_WINDOWS_LIBS ${CMAKE_CURRENT_LIST_DIR}/../../build-windows-libs/prefix ABSOLUTE)
  endif()
endif()
set(FW_WINDOWS_LIBS ${FW_WINDOWS_LIBS} CACHE PATH "Prefix of the cross-built Windows libraries")
set(ENV{FW_WINDOWS_LIBS} ${FW_WINDOWS_LIBS})

# SSE2 arithmetic: with x87's excess precision float-to-integer truncations
# (the map's screen positions) come out differently from the x86-64 build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
# The compiler's runtime goes into the programs: no libgcc_s_dw2-1.dll,
# libstdc++-6.dll or libwinpthread-1.dll beside them (the DLLs they load are
# named by their import libraries and stay DLLs).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

set(CMAKE_FIND_ROOT_PATH /usr/${FW_MINGW_TRIPLET} ${FW_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} ${FW_WINDOWS_LIBS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# CTest and gtest_discover_tests run the programs under wine, with the
# libraries' DLL folder on wine's search path (tools/wine-run.sh).
# Building and packaging need no wine.
find_program(FW_WINE wine)
if(FW_WINE)
  get_filename_component(_fw_wine_run ${CMAKE_CURRENT_LIST_DIR}/../../tools/wine-run.sh ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${_fw_wine_run} --path ${FW_WINDOWS_LIBS}/bin --)
endif()
