# The emulator that runs a cross build's programs on this machine, for the
# toolchain files: CTest runs the tests and their discovery through it.

# varno_use_emulator(TARGET INSTALL_HINT NAME...): the first of the NAMEs found
# becomes CMAKE_CROSSCOMPILING_EMULATOR. Without one the program still builds;
# the tests need it, and INSTALL_HINT says how Debian installs it.
function(varno_use_emulator target install_hint)
    find_program(VARNO_EMULATOR NAMES ${ARGN})
    if(VARNO_EMULATOR)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNO_EMULATOR} PARENT_SCOPE)
    elseif(VARNO_TESTS)
        message(FATAL_ERROR "Running the ${target} tests needs ${ARGV2}; on Debian: ${install_hint} "
                            "(or configure with -DVARNO_TESTS=OFF)")
    endif()
endfunction()
