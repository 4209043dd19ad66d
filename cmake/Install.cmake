# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`cpack -G DEB` in the build folder). Included last by CMakeLists.txt, so
# that every program is defined by then.
include(GNUInstallDirs)

# The desktop's name for the program: the desktop entry, the AppStream
# component and the window's link to its entry are all called this.
set(JOTWELL_APP_ID example.jotwell.Jotwell)
# The data we ship. The program looks for it beside its executable first, then
# in ../share/jotwell from there (shell/core/StartupRules), so DATADIR must
# stay "share" next to "bin".
set(JOTWELL_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/jotwell)

install(TARGETS Jotwell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} BUNDLE DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/resources/${JOTWELL_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(TARGET JotwellConvert)
  install(TARGETS JotwellConvert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} BUNDLE DESTINATION .)
  # In the menu too: whoever has old topic folders finds the importer there,
  # not only behind the first start's dialog.
  install(FILES ${PROJECT_SOURCE_DIR}/resources/example.jotwell.JotwellConvert.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/resources/ReleaseNotes.html ${JOTWELL_STARTER_DB}
  DESTINATION ${JOTWELL_INSTALL_DATA})

configure_file(${PROJECT_SOURCE_DIR}/resources/${JOTWELL_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/${JOTWELL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${JOTWELL_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The application icon in the hicolor theme: the drawing, and renderings at
# every size desktops look up (made at build time by tools/shipfiles).
install(FILES ${PROJECT_SOURCE_DIR}/resources/jotwell.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${JOTWELL_ICON_SIZES})
  install(FILES ${JOTWELL_ICON_DIR}/${size}x${size}/apps/jotwell.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Documentation, where Debian keeps a package's: the README, and the licence
# as the package's copyright file.
set(JOTWELL_INSTALL_DOC ${CMAKE_INSTALL_DATADIR}/doc/jotwell)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${JOTWELL_INSTALL_DOC})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${JOTWELL_INSTALL_DOC} RENAME copyright)

# ---- The Debian package -------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME jotwell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Jotwell developers")
set(CPACK_PACKAGE_CONTACT "The Jotwell developers <${JOTWELL_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal note wiki that lives in the system tray")
# Lines of the package's long description, as Debian wraps them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Jotwell keeps all of your notes in one SQLite file. Double-click a word in"
  "a note and it becomes a link that opens the note of that name, creating it"
  "the first time, so that your notes grow into a small wiki of their own."
  "JotwellConvert imports an old folder that holds one RTF file per note.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.jotwell.example/")
# The libraries the programs link, as dpkg-shlibdeps finds them (Qt, SQLite,
# the C and C++ runtimes).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The desktop's own fonts and icons for Qt programs under GNOME.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-gtk-platformtheme")
include(CPack)
