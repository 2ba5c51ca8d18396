# SOURCE_DATE_EPOCH, the one time that every package carries (tar and zip
# members, varno.exe's time stamp), so that two builds of one commit give the
# same bytes: the environment's when it is set, else, in a git checkout (the
# project's folder has .git), the time of its commit, else the time that a
# source archive holds in its file .source-date-epoch (the setting
# varno_source_epoch_file), the time of the commit it was made from.
#
#   varno_source_date_epoch(VARIABLE)       in a CMake file that includes this
#   cmake -P cmake/sourceDateEpoch.cmake    prints it (scripts/lib/package)
include(${CMAKE_CURRENT_LIST_DIR}/settings.cmake)
get_filename_component(VARNO_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(varno_source_date_epoch variable)
    varno_setting(varno_source_epoch_file epoch_file)
    if(DEFINED ENV{SOURCE_DATE_EPOCH})
        set(epoch $ENV{SOURCE_DATE_EPOCH})
        set(source "SOURCE_DATE_EPOCH")
    elseif(EXISTS ${VARNO_SOURCE_ROOT}/.git)
        execute_process(COMMAND git -C ${VARNO_SOURCE_ROOT} log -1 --format=%ct
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        set(source "the git commit of ${VARNO_SOURCE_ROOT} (is git installed?)")
    elseif(EXISTS ${VARNO_SOURCE_ROOT}/${epoch_file})
        file(STRINGS ${VARNO_SOURCE_ROOT}/${epoch_file} epoch LIMIT_COUNT 1)
        set(source "${VARNO_SOURCE_ROOT}/${epoch_file}")
    else()
        message(FATAL_ERROR "Set SOURCE_DATE_EPOCH (the time of the sources, in seconds since 1970): "
                            "${VARNO_SOURCE_ROOT} is neither a git checkout nor a source archive with ${epoch_file}")
    endif()
    if(NOT epoch MATCHES "^[0-9]+$")
        message(FATAL_ERROR "No time of the sources (seconds since 1970) from ${source}: '${epoch}'")
    endif()
    set(${variable} ${epoch} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    varno_source_date_epoch(epoch)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${epoch})
endif()
