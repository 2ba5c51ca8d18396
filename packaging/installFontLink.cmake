# Links the installed label font to the system's DejaVu Serif, which the
# package depends on instead of shipping it. The link is relative when the
# font lies under the install prefix (Debian wants links within /usr
# relative), absolute otherwise. Set by the install rules before this runs:
# VARNO_FONT_LINK_DIR (under the prefix) and VARNO_SYSTEM_FONT.
set(link_dir "${CMAKE_INSTALL_PREFIX}/${VARNO_FONT_LINK_DIR}")
string(FIND "${VARNO_SYSTEM_FONT}" "${CMAKE_INSTALL_PREFIX}/" prefix_at)
if(prefix_at EQUAL 0)
    file(RELATIVE_PATH target "${link_dir}" "${VARNO_SYSTEM_FONT}")
else()
    set(target "${VARNO_SYSTEM_FONT}")
endif()
set(link "$ENV{DESTDIR}${link_dir}/DejaVuSerif.ttf")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${link_dir}")
message(STATUS "Installing: ${link} -> ${target}")
file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${link}")
