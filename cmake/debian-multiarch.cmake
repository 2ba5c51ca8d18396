# Cross-compiling on Debian for another Debian architecture with multiarch:
# the cross compiler of crossbuild-essential-<arch> and that architecture's
# libraries installed beside the machine's own (dpkg --add-architecture).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/debian-multiarch.cmake -DVARNO_DEBIAN_ARCH=arm64 ...
#
# VARNO_DEBIAN_ARCH is arm64 or armhf. Tests and test discovery run under
# qemu-user (no binfmt entry needed); without -L, qemu finds the target's
# loader and libraries at their multiarch paths in the machine's own tree.
set(VARNO_DEBIAN_ARCH "" CACHE STRING "Debian architecture to build for (arm64 or armhf)")
# Try-compile projects read this file again and need the architecture too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VARNO_DEBIAN_ARCH)

if(VARNO_DEBIAN_ARCH STREQUAL "arm64")
    set(CMAKE_SYSTEM_PROCESSOR aarch64)
    set(varno_triplet aarch64-linux-gnu)
    set(varno_qemu qemu-aarch64)
elseif(VARNO_DEBIAN_ARCH STREQUAL "armhf")
    set(CMAKE_SYSTEM_PROCESSOR arm)
    set(varno_triplet arm-linux-gnueabihf)
    set(varno_qemu qemu-arm)
else()
    message(FATAL_ERROR "Set VARNO_DEBIAN_ARCH to arm64 or armhf (got '${VARNO_DEBIAN_ARCH}')")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${varno_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${varno_triplet}-g++)
# Libraries and their CMake packages come from /usr/lib/<triplet> alone.
set(CMAKE_LIBRARY_ARCHITECTURE ${varno_triplet})
set(PKG_CONFIG_EXECUTABLE ${varno_triplet}-pkg-config CACHE FILEPATH "pkg-config for the target")

# qemu-user-static names its emulators qemu-<cpu>-static; newer Debian's
# qemu-user, itself static, plain qemu-<cpu>.
include(${CMAKE_CURRENT_LIST_DIR}/cross-emulator.cmake)
varno_use_emulator(${VARNO_DEBIAN_ARCH} "apt-get install qemu-user-static (or qemu-user)"
                   ${varno_qemu}-static ${varno_qemu})
