# varno.exe's resources (varno.rc.in), compiled in by MinGW's windres: the
# island of packaging/icons as its icon, its version information and its
# application manifest (varno.exe.manifest). Included by the Windows
# packaging only, after VARNO_PUBLISHER and VARNO_COPYRIGHT_YEAR: the Linux
# build has no resources. Sets VARNO_WINDOWS_ICON, which the installer uses too.
find_program(VARNO_IMAGEMAGICK NAMES magick convert DOC "ImageMagick, which scales the island to the icon's small sizes")
find_program(VARNO_ICOTOOL icotool DOC "icotool of icoutils, which packs the icon")
if(NOT VARNO_IMAGEMAGICK OR NOT VARNO_ICOTOOL)
    message(FATAL_ERROR "varno.exe's icon needs ImageMagick and icotool; on Debian: apt-get install imagemagick icoutils "
                        "(scripts/package-windows installs them)")
endif()

# The icon's sizes: those Windows draws on the screen at 100 to 200 per cent,
# scaled down from the 128-pixel island, and 256 pixels, the island itself.
# icotool keeps that one a PNG, as Windows expects it, and turns the others
# into bitmaps, so only their pixels reach the icon; they are written without
# a date or time all the same.
set(icon_small_sizes 16 24 32 48 64)
set(icon_small_source ${PROJECT_SOURCE_DIR}/packaging/icons/varno-128.png)
set(icon_large_source ${PROJECT_SOURCE_DIR}/packaging/icons/varno-256.png)
set(VARNO_WINDOWS_ICON ${CMAKE_CURRENT_BINARY_DIR}/varno.ico)
set(icon_pictures)
foreach(size ${icon_small_sizes})
    set(picture ${CMAKE_CURRENT_BINARY_DIR}/varno-icon-${size}.png)
    add_custom_command(OUTPUT ${picture}
                       COMMAND ${VARNO_IMAGEMAGICK} ${icon_small_source} -resize ${size}x${size}
                               -define png:exclude-chunks=date,time ${picture}
                       DEPENDS ${icon_small_source}
                       VERBATIM)
    list(APPEND icon_pictures ${picture})
endforeach()
add_custom_command(OUTPUT ${VARNO_WINDOWS_ICON}
                   COMMAND ${VARNO_ICOTOOL} --create --output=${VARNO_WINDOWS_ICON} ${icon_pictures}
                           --raw=${icon_large_source}
                   DEPENDS ${icon_pictures} ${icon_large_source}
                   VERBATIM)

# The resources as an object of their own, linked into varno.exe; compiled
# again when the icon or the manifest changes.
set(VARNO_WINDOWS_MANIFEST ${CMAKE_CURRENT_SOURCE_DIR}/varno.exe.manifest)
configure_file(varno.rc.in varno.rc @ONLY)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/varno.rc PROPERTIES
                            OBJECT_DEPENDS "${VARNO_WINDOWS_ICON};${VARNO_WINDOWS_MANIFEST}")
add_library(varno_resources OBJECT ${CMAKE_CURRENT_BINARY_DIR}/varno.rc)
target_link_libraries(varno PRIVATE varno_resources)
