# Installation and the Debian package: the program, its desktop entry and its icon, each where a Linux desktop
# looks for it (bin/, share/applications/, share/icons/hicolor/<size>/apps/).
include(GNUInstallDirs)

set(ORVANE_ICON_SVG ${PROJECT_SOURCE_DIR}/data/icons/orvane.svg)
set(ORVANE_ICON_SIZES 16 32 48 64 128 256)

if(TARGET orvane)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The command-line companion, beside the program, with its manual page.
if(TARGET orvane-cli)
  install(TARGETS orvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NOT UNIX OR APPLE)
  return() # the desktop entry, the hicolor icons and the Debian package are for Linux desktops
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The manual page, compressed as Debian keeps manual pages (-n: no name or time stamp, so builds repeat exactly).
find_program(ORVANE_GZIP gzip)
if(TARGET orvane-cli AND ORVANE_GZIP)
  set(manpage ${PROJECT_BINARY_DIR}/man/orvane-cli.1.gz)
  add_custom_command(OUTPUT ${manpage}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                     COMMAND ${ORVANE_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/orvane-cli.1 > ${manpage}
                     DEPENDS ${PROJECT_SOURCE_DIR}/docs/orvane-cli.1
                     COMMENT "Compressing the manual page of orvane-cli")
  add_custom_target(orvane_manpage ALL DEPENDS ${manpage})
  install(FILES ${manpage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
elseif(TARGET orvane-cli)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/orvane-cli.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${ORVANE_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The PNG sizes are rendered from the SVG at build time, so the two never drift apart. Panels and menus that
# cannot draw SVG, and every size where a desktop would rather not scale, take these.
find_program(ORVANE_RSVG_CONVERT rsvg-convert)
find_program(ORVANE_IMAGEMAGICK_CONVERT NAMES convert)
set(icon_files)
foreach(size IN LISTS ORVANE_ICON_SIZES)
  set(png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/orvane.png)
  if(ORVANE_RSVG_CONVERT)
    set(render ${ORVANE_RSVG_CONVERT} --width=${size} --height=${size} --output=${png} ${ORVANE_ICON_SVG})
  elseif(ORVANE_IMAGEMAGICK_CONVERT)
    set(render ${ORVANE_IMAGEMAGICK_CONVERT} -background none -density 384 ${ORVANE_ICON_SVG} -resize ${size}x${size}
               PNG32:${png})
  else()
    message(FATAL_ERROR "Rendering the icon needs rsvg-convert (librsvg2-bin) or ImageMagick's convert")
  endif()
  add_custom_command(OUTPUT ${png}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
                     COMMAND ${render}
                     DEPENDS ${ORVANE_ICON_SVG}
                     COMMENT "Rendering the ${size}x${size} icon"
                     VERBATIM)
  list(APPEND icon_files ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(orvane_icons ALL DEPENDS ${icon_files})

# The licence: GPL-3.0-or-later, because the planner's chart uses Qt Charts, which is offered under GPL-3.0 only.
# Debian's control fields have no licence field; a package states its licence in its copyright file.
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# cpack -G DEB in the build folder makes orvane_<version>_<arch>.deb.
set(ORVANE_PACKAGE_MAINTAINER "Orvane developers <orvane@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT ${ORVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Lines of the package's long description, kept under 80 columns as Debian tools show them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Orvane keeps an editable table of the nine unit types of a strategy game,"
       "works out each side's losses and survivors from the counts of an attacking"
       "and a defending army, sums the armies' hire costs and upkeep, and turns the"
       "result into a BBCode table for a forum post. Its user interface is in Russian."
       "orvane-cli, a command-line companion, reads battle codes and battle files"
       "and prints the results, the forum post or the planner's answers.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(ORVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVANE_DPKG_SHLIBDEPS)
  # Finds the Qt, C++ and C libraries the binary links and writes their packages and versions as dependencies.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6widgets6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6xml6 (>= 6.4), libqt6core6 (>= 6.4), libqt6charts6 (>= 6.4)")
endif()
include(CPack)
