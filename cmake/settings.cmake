# The settings that the scripts and the build share live in
# scripts/lib/settings: name=value lines, a value of several words in double
# quotes, comment lines starting with #, nothing else (see that file).
#
#   varno_setting(NAME VARIABLE)
#
# sets VARIABLE to the value of NAME, and fails the configure step when the
# file does not set NAME exactly once. Configuring runs again when the file
# changes.
set(VARNO_SETTINGS_FILE ${CMAKE_CURRENT_LIST_DIR}/../scripts/lib/settings)

function(varno_setting name variable)
    file(STRINGS ${VARNO_SETTINGS_FILE} lines REGEX "^${name}=")
    list(LENGTH lines count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "scripts/lib/settings sets ${name} ${count} times; it must set it once (${name}=value)")
    endif()
    string(REGEX REPLACE "^${name}=\"?([^\"]*)\"?$" "\\1" value "${lines}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARNO_SETTINGS_FILE})
    set(${variable} "${value}" PARENT_SCOPE)
endfunction()
