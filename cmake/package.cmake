# The desktop's view of the program (an icon drawn by tools/icon, a desktop
# entry and AppStream metainfo, for every install) and the Debian package of
# it all: `cmake --build build --target package` writes
# tahlos_<version>-<release>_<arch>.deb into the build tree.
set(TAHLOS_APP_ID org.tahlos.Tahlos)
set(TAHLOS_RELEASE_DATE 2026-12-25)

pkg_check_modules(ICON_CAIRO REQUIRED IMPORTED_TARGET cairo)
add_executable(tahlos_make_icon tools/icon/make_icon.cpp)
target_link_libraries(tahlos_make_icon PRIVATE PkgConfig::ICON_CAIRO)

set(TAHLOS_ICONS ${CMAKE_BINARY_DIR}/icons)
add_custom_command(
  OUTPUT ${TAHLOS_ICONS}/256x256/apps/tahlos.png
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAHLOS_ICONS}
  COMMAND tahlos_make_icon ${TAHLOS_ICONS}
  DEPENDS tahlos_make_icon
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(tahlos_icons ALL DEPENDS ${TAHLOS_ICONS}/256x256/apps/tahlos.png)

set(TAHLOS_METAINFO ${CMAKE_BINARY_DIR}/packaging/${TAHLOS_APP_ID}.metainfo.xml)
configure_file(packaging/metainfo.xml.in ${TAHLOS_METAINFO} @ONLY)

install(DIRECTORY ${TAHLOS_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TAHLOS_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(PROGRAMS packaging/start-show.sh DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/tahlos
        RENAME start-show)
# The desktop entry names its launcher by its full path, known only when
# installing (a package installs under another prefix than the build's), so
# it is written straight into the install.
install(CODE "
  set(TAHLOS_START_SHOW \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBEXECDIR}/tahlos/start-show\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${TAHLOS_APP_ID}.desktop\")
  message(STATUS \"Installing: \${entry}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/packaging/tahlos.desktop.in\" \"\${entry}\" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${entry}\")")

# The Debian package. What only Debian asks for (compressed manual pages,
# the copyright file, changelog.Debian.gz) is added to the package's tree by
# packaging/debian-tree.cmake after the install into it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tahlos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tahlos maintainers <maintainers@tahlos.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bingo game show for one operator and an audience")
set(CPACK_PACKAGE_DESCRIPTION
    "Tahlos runs a full-screen bingo show in 640x480 with 16 colours, in a
window or headless. Up to twenty 5x5 tickets live in a tickets file; the
show draws 100 numbers letter by letter from a drum, marks them, pays
prizes for nine winning figures, runs a wheel of fortune and a bell duel,
proclaims the richest ticket and rolls the credits, with a caller's voice.

tahlos-cards prints the tickets as the players' cards (a PDF).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time: the operator's window and the cards write in DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# `print` hands the printout to lp.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Installed with DESTDIR, so the install sees the package's own prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_TAHLOS_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(CPACK_TAHLOS_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tahlos)
set(CPACK_TAHLOS_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian-tree.cmake)
include(CPack)
