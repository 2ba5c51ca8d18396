# Building for this machine with clang and LLVM's C++ standard library, libc++,
# in place of GNU's libstdc++, against SFML and GoogleTest built for libc++
# into a prefix of their own (scripts/lib/deps): Debian builds its C++
# libraries for libstdc++, whose ABI libc++ does not share. C libraries are
# Debian's own.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/clang-libcxx.cmake -DVARNO_LIBCXX_PREFIX=DIR ...
include(${CMAKE_CURRENT_LIST_DIR}/deps-prefix.cmake)
varno_use_deps_prefix(VARNO_LIBCXX_PREFIX "Prefix of the C++ libraries built for libc++")
if(NOT VARNO_LIBCXX_PREFIX)
    message(FATAL_ERROR "Set VARNO_LIBCXX_PREFIX to the prefix of SFML and GoogleTest built for libc++ "
                        "(scripts/test-libcxx builds them and sets it)")
endif()

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
# Compiling and linking alike: clang++ links the library that -stdlib names.
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")

# CMake packages (SFML's, GoogleTest's) from the prefix alone, never Debian's
# builds of the same for libstdc++; headers, libraries and find modules from
# the machine as usual.
set(CMAKE_FIND_ROOT_PATH ${VARNO_LIBCXX_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
