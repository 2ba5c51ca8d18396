# Gives the files that CPack has staged for the package the modes Debian
# wants whatever the builder's umask: folders 0755, programs 0755, other files
# 0644. CPack and the install rules create the staged folders with mkdir(),
# which the umask narrows (under umask 077 every folder of the package would
# be drwx------); the tar members take their modes from the staged tree.
# Runs as one of CPACK_PRE_BUILD_SCRIPTS, which sets CPACK_TEMPORARY_DIRECTORY.
if(NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
    message(FATAL_ERROR "packageModes.cmake: no staged package in '${CPACK_TEMPORARY_DIRECTORY}'")
endif()
set(folder_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(path IN LISTS staged)
    if(IS_SYMLINK "${path}")
        # A link's own mode means nothing, and its target may not be staged.
        continue()
    elseif(IS_DIRECTORY "${path}")
        file(CHMOD "${path}" PERMISSIONS ${folder_mode})
    else()
        # Programs are the files their owner may run (install(PROGRAMS) and
        # install(TARGETS) made them so).
        execute_process(COMMAND test -x "${path}" RESULT_VARIABLE not_executable)
        if(not_executable)
            file(CHMOD "${path}" PERMISSIONS ${file_mode})
        else()
            file(CHMOD "${path}" PERMISSIONS ${folder_mode})
        endif()
    endif()
endforeach()
