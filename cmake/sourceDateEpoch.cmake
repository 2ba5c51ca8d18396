# SOURCE_DATE_EPOCH, the one time that every package carries (tar and zip
# members, varno.exe's time stamp), so that two builds of one commit give the
# same bytes: the environment's when it is set, else the time of the commit
# in the project's folder.
#
#   varno_source_date_epoch(VARIABLE)       in a CMake file that includes this
#   cmake -P cmake/sourceDateEpoch.cmake    prints it (scripts/lib/package)
function(varno_source_date_epoch variable)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
    else()
        execute_process(COMMAND git -C ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "Set SOURCE_DATE_EPOCH (the time of the sources, in seconds since 1970): "
                            "there is no git commit to take it from")
    endif()
    set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    varno_source_date_epoch(epoch)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
endif()
