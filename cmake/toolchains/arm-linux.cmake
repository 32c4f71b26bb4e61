# Shared by armel.cmake and armhf.cmake, which set FW_ARM_TRIPLET, FW_ARM_ARCH
# and FW_ARM_QEMU_CPU first. The libraries come from a private sysroot of
# Debian's packages for the architecture, made by tools/make-sysroot.sh; pass
# -DFW_SYSROOT=DIR for another place than build-cross/sysroot-<arch>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

if(NOT FW_SYSROOT)
  get_filename_component(FW_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../../build-cross/sysroot-${FW_ARM_ARCH}" ABSOLUTE)
endif()
set(FW_SYSROOT "${FW_SYSROOT}" CACHE PATH "Sysroot of Debian's ${FW_ARM_ARCH} packages")
if(NOT EXISTS "${FW_SYSROOT}/usr/lib/${FW_ARM_TRIPLET}")
  message(FATAL_ERROR "No ${FW_ARM_ARCH} sysroot in ${FW_SYSROOT}: make one with tools/make-sysroot.sh ${FW_ARM_ARCH} ${FW_SYSROOT}")
endif()
# The compiler checks run in projects of their own, which need it too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FW_SYSROOT FW_ARM_TRIPLET FW_ARM_ARCH FW_ARM_QEMU_CPU)

set(CMAKE_C_COMPILER ${FW_ARM_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${FW_ARM_TRIPLET}-g++)
set(CMAKE_SYSROOT "${FW_SYSROOT}")
set(CMAKE_LIBRARY_ARCHITECTURE ${FW_ARM_TRIPLET})

# Programs (lame, Xvfb, python3) are the build machine's; libraries, headers
# and packages the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(ENV{PKG_CONFIG_LIBDIR} "${FW_SYSROOT}/usr/lib/${FW_ARM_TRIPLET}/pkgconfig:${FW_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${FW_SYSROOT}")
unset(ENV{PKG_CONFIG_PATH})

# CTest and gtest_discover_tests run the cross-built programs through this;
# binfmt is not registered, so the sysroot is qemu's library prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -cpu ${FW_ARM_QEMU_CPU} -L ${FW_SYSROOT})
