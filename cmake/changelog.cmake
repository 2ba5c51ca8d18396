# What is made from CHANGELOG.md, the one list of each release's changes, by
# its reader cmake/changelog.awk (whose header describes the formats and the
# file's form) with the text functions of cmake/text.awk, so that none can
# drift from it:
#
#   varno_changelog(FORMAT VARIABLE [NAME=VALUE...])  the reader's output in
#       FORMAT, with the NAME=VALUE settings it takes; configuring runs again
#       when the file or the reader changes
#   varno_release_date(VARIABLE)  the date of the newest release, which must
#       be the version of project()
set(VARNO_TEXT_FUNCTIONS ${CMAKE_CURRENT_LIST_DIR}/text.awk)
set(VARNO_CHANGELOG_READER ${CMAKE_CURRENT_LIST_DIR}/changelog.awk)

function(varno_changelog format variable)
    set(changelog ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog} ${VARNO_TEXT_FUNCTIONS}
                 ${VARNO_CHANGELOG_READER})
    set(settings)
    foreach(setting ${ARGN})
        list(APPEND settings -v ${setting})
    endforeach()
    execute_process(COMMAND awk -v format=${format} ${settings} -f ${VARNO_TEXT_FUNCTIONS} -f ${VARNO_CHANGELOG_READER}
                            ${changelog}
                    OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE status
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "Reading CHANGELOG.md failed: ${errors}")
    endif()
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

function(varno_release_date variable)
    varno_changelog(release newest)
    separate_arguments(newest UNIX_COMMAND "${newest}")
    list(GET newest 0 version)
    if(NOT version STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "The newest entry of CHANGELOG.md is for ${version}, not for ${PROJECT_VERSION}, "
                            "the version of project(): add the entry of ${PROJECT_VERSION} with its date")
    endif()
    list(GET newest 1 date)
    set(${variable} ${date} PARENT_SCOPE)
endfunction()
