# What the Debian package's version and changelog say of the release it is
# built on, read from the system's os-release file. A package is built on the
# release it is for (its SFML dependencies are that release's), so nothing
# overrides it.
#
#   varno_debian_release(OS_RELEASE SUFFIX DISTRIBUTION)
#
# Debian 12 and 13 (ID debian, VERSION_ID 12 or 13): the suffix +deb12 or
# +deb13, which the package's version ends in, so that 0.1.0+deb12 sorts
# below 0.1.0+deb13 and upgrading Debian 12 to 13 upgrades Varno to the
# Debian 13 build; the distribution is the release's code name (bookworm,
# trixie). Debian testing and unstable have no VERSION_ID: no suffix, and
# unstable. Other systems: no suffix, and their code name where they have one.
function(varno_debian_release os_release suffix_variable distribution_variable)
    set(ID "")
    set(VERSION_ID "")
    set(VERSION_CODENAME "")
    file(STRINGS ${os_release} lines REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
    foreach(line ${lines})
        string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${line}")
        list(GET pair 0 name)
        list(LENGTH pair length)
        if(length EQUAL 2)
            list(GET pair 1 ${name})
        endif()
    endforeach()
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

