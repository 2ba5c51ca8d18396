# The prefix of the libraries that scripts/lib/deps builds for a toolchain,
# for the toolchain files that build against one (mingw-w64.cmake,
# clang-libcxx.cmake).

# varno_use_deps_prefix(VARIABLE DESCRIPTION): the cache entry VARIABLE names
# the prefix. A macro, so that the try-compile list it extends is the
# toolchain file's own.
macro(varno_use_deps_prefix variable description)
    set(${variable} "" CACHE PATH "${description} (scripts/lib/deps)")
    # Try-compile projects read the toolchain file again and need the prefix too.
    list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ${variable})
    # A build folder given another prefix (new pins) looks its packages up
    # again: CMake would otherwise keep those it found in the old prefix while
    # it exists.
    if(DEFINED CACHE{${variable}_IN_USE} AND NOT ${variable}_IN_USE STREQUAL ${variable})
        foreach(found SFML_DIR GTest_DIR benchmark_DIR freetype_DIR FreeType_LIB)
            unset(${found} CACHE)
        endforeach()
    endif()
    set(${variable}_IN_USE "${${variable}}" CACHE INTERNAL "The prefix the packages were found in")
endmacro()
