# The installable Debian package: both programs, the desktop entry and the icon.
include(GNUInstallDirs)

install(TARGETS calvetra calvetra-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/calvetra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/images/icon.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME calvetra.png)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvetra)
set(CPACK_PACKAGE_VENDOR Calvetra)
set(CPACK_PACKAGE_CONTACT "Calvetra <calvetra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Runs a private teaching institute (Arabic interface)")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_FILE_NAME "calvetra_${PROJECT_VERSION}_amd64.deb")
# Libraries come from the binaries (Qt's platform, image and multimedia plugins ship inside the Qt
# libraries we link); what Qt loads at run time by name does not show there: the colour emoji font for
# the symbols in our texts, and Qt's own Arabic texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, qt6-translations-l10n, fontconfig")
# The camera scanner reads frames through GStreamer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good")
include(CPack)
