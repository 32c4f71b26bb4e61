# The Pandora: a Cortex-A8, ARMv7-A with VFP and NEON. Debian's
# arm-linux-gnueabihf compiler and armhf libraries target ARMv7-A with VFPv3
# and hard-float calls, which the Cortex-A8 runs.
set(FW_ARM_TRIPLET arm-linux-gnueabihf)
set(FW_ARM_ARCH armhf)
set(FW_ARM_QEMU_CPU cortex-a8)
set(FW_ARM_LOADER ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux.cmake)
