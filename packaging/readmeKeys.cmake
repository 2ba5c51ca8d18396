# The keys of the README's key table (section "## Keys"), written by
# readmeKeys.awk in one of its formats (man, xml, txt), for the manual page,
# the metainfo and the Windows README.txt, so that none can drift from the
# README. The script runs with the text functions of cmake/text.awk.
# Configuring runs again when the README or either script changes.
#
#   varno_readme_keys(FORMAT VARIABLE)
function(varno_readme_keys format variable)
    set(readme ${PROJECT_SOURCE_DIR}/README.md)
    set(text_functions ${PROJECT_SOURCE_DIR}/cmake/text.awk)
    set(key_table ${PROJECT_SOURCE_DIR}/packaging/readmeKeys.awk)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${readme} ${text_functions} ${key_table})
    execute_process(COMMAND awk -v format=${format} -f ${text_functions} -f ${key_table} ${readme}
                    OUTPUT_VARIABLE keys RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT status EQUAL 0 OR keys STREQUAL "")
        message(FATAL_ERROR "No key table found in ${readme} (section \"## Keys\")")
    endif()
    set(${variable} "${keys}" PARENT_SCOPE)
endfunction()
