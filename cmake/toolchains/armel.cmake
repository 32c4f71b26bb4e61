# The Caanoo: an ARM926EJ-S, ARMv5TE without a floating-point unit. Debian's
# arm-linux-gnueabi compiler defaults to exactly that (-march=armv5te
# -mfloat-abi=soft), as do the armel libraries of the sysroot.
set(FW_ARM_TRIPLET arm-linux-gnueabi)
set(FW_ARM_ARCH armel)
set(FW_ARM_QEMU_CPU arm926)
set(FW_ARM_LOADER ld-linux.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux.cmake)
