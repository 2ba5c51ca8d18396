# Whether the Debian package is built here, and what its version and
# changelog say of the release it is built on, read from the system's
# os-release file. A package is built on the release it is for (its SFML
# dependencies are that release's), so nothing overrides it.
#
#   varno_debian_system(OS_RELEASE VARIABLE)
#
# TRUE when OS_RELEASE says Debian or a system built on it (ID debian, or
# debian among ID_LIKE, as on Ubuntu) and dpkg, which CPack's DEB generator
# and dpkg-shlibdeps need, is found; FALSE elsewhere, and where there is no
# OS_RELEASE (macOS has none).
#
#   varno_debian_release(OS_RELEASE SUFFIX DISTRIBUTION)
#
# Debian 12 and 13 (ID debian, VERSION_ID 12 or 13): the suffix +deb12 or
# +deb13, which the package's version ends in, so that 0.1.0+deb12 sorts
# below 0.1.0+deb13 and upgrading Debian 12 to 13 upgrades Varno to the
# Debian 13 build; the distribution is the release's code name (bookworm,
# trixie). Debian testing and unstable have no VERSION_ID: no suffix, and
# unstable. Systems built on Debian: no suffix, and their code name where
# they have one.

# varno_os_release_fields(OS_RELEASE FIELD...): each FIELD of OS_RELEASE as a
# variable of the caller, empty when the file has none.
function(varno_os_release_fields os_release)
    foreach(field ${ARGN})
        set(${field} "")
    endforeach()
    file(STRINGS ${os_release} lines REGEX "^[A-Z_]+=")
    foreach(line ${lines})
        string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${line}")
        list(GET pair 0 name)
        list(LENGTH pair length)
        if(length EQUAL 2 AND name IN_LIST ARGN)
            list(GET pair 1 ${name})
        endif()
    endforeach()
    foreach(field ${ARGN})
        set(${field} "${${field}}" PARENT_SCOPE)
    endforeach()
endfunction()

function(varno_debian_system os_release variable)
    set(buildable FALSE)
    if(EXISTS ${os_release})
        varno_os_release_fields(${os_release} ID ID_LIKE)
        string(REPLACE " " ";" ID_LIKE "${ID_LIKE}")
        find_program(VARNO_DPKG dpkg)
        if((ID STREQUAL "debian" OR "debian" IN_LIST ID_LIKE) AND VARNO_DPKG)
            set(buildable TRUE)
        endif()
    endif()
    set(${variable} ${buildable} PARENT_SCOPE)
endfunction()

function(varno_debian_release os_release suffix_variable distribution_variable)
    varno_os_release_fields(${os_release} ID VERSION_ID VERSION_CODENAME)
    set(suffix "")
    set(distribution unstable)
    if(VERSION_ID AND VERSION_CODENAME)
        set(distribution ${VERSION_CODENAME})
    endif()
    if(ID STREQUAL debian AND VERSION_ID MATCHES "^[0-9]+$")
        set(suffix +deb${VERSION_ID})
    endif()
    set(${suffix_variable} "${suffix}" PARENT_SCOPE)
    set(${distribution_variable} ${distribution} PARENT_SCOPE)
endfunction()

