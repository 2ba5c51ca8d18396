# Cross-compiling on Debian for Windows x86-64 with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread and
# GoogleTest's threads need), against libraries built into a prefix of their
# own (scripts/lib/deps).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DVARNO_WINDOWS_PREFIX=DIR ...
#
# Everything is linked statically, the C and C++ runtimes and winpthreads too,
# so that a program needs no DLL beyond Windows' own. Tests and test discovery
# run under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/deps-prefix.cmake)
varno_use_deps_prefix(VARNO_WINDOWS_PREFIX "Prefix of the libraries built for Windows")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)
varno_setting(windows_deps_triplet varno_triplet)
set(CMAKE_C_COMPILER ${varno_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${varno_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${varno_triplet}-windres)

# Libraries, headers and CMake packages from MinGW's tree and the prefix alone;
# programs from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${varno_triplet} ${VARNO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# No build path in the objects, and the same executable from the same sources:
# the linker writes no time stamp into the PE header. ASLR with high entropy
# and DEP are asked for by name, whatever the linker's defaults.
set(CMAKE_C_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
set(CMAKE_CXX_FLAGS_INIT "-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-static -Wl,--dynamicbase,--high-entropy-va,--nxcompat,--no-insert-timestamp")

include(${CMAKE_CURRENT_LIST_DIR}/cross-emulator.cmake)
varno_use_emulator(Windows "apt-get install wine wine64" wine)
