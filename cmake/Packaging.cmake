# The installable Debian package: both programs, the desktop entry, the icon, the manual pages and
# the licence texts. The Windows setup program is made by scripts/windows --installer instead.
include(GNUInstallDirs)

set(CALVETRA_MAINTAINER "Calvetra maintainers <maintainers@users.noreply.c-seed-565ae01b.example>")

install(TARGETS calvetra calvetra-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(WIN32)
    return()
endif()

# Read-only relocations, resolved at start, as Debian links its programs (lintian asks for them).
foreach(program calvetra calvetra-admin)
    target_link_options(${program} PRIVATE LINKER:-z,relro LINKER:-z,now)
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/calvetra.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/images/icon.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME calvetra.png)

# Debian wants the changelog and the manual pages compressed without a time stamp (gzip -n), and
# the copyright file whole, with the licence texts in it. They are made when CMake configures.
find_program(CALVETRA_GZIP gzip REQUIRED)
set(packagingOut ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packagingOut})
function(calvetra_gzip source target)
    execute_process(COMMAND ${CALVETRA_GZIP} -9nc ${source} OUTPUT_FILE ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# A licence as a paragraph of a machine-readable copyright file, from the line that starts with
# `marker`: each line indented, blank lines as " .".
function(calvetra_license_paragraph file marker out)
    file(READ ${file} text)
    string(FIND "${text}" "${marker}" start)
    string(SUBSTRING "${text}" ${start} -1 text)
    string(STRIP "${text}" text)
    string(REPLACE "\n" "\n " text " ${text}")
    # Twice, for blank lines that follow each other.
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    string(REPLACE "\n \n" "\n .\n" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
calvetra_license_paragraph(${PROJECT_SOURCE_DIR}/LICENSE "Permission is hereby" EXPAT_TEXT)
calvetra_license_paragraph(${PROJECT_SOURCE_DIR}/assets/fonts/OFL-Cairo.txt "-----" OFL_TEXT)
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in ${packagingOut}/copyright @ONLY)

set(CALVETRA_VERSION ${PROJECT_VERSION})
foreach(page calvetra.1 calvetra-admin.1)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/man/${page} ${packagingOut}/${page} @ONLY)
    calvetra_gzip(${packagingOut}/${page} ${packagingOut}/${page}.gz)
    install(FILES ${packagingOut}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
calvetra_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog ${packagingOut}/changelog.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
install(FILES ${packagingOut}/copyright ${packagingOut}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/calvetra)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calvetra)
set(CPACK_PACKAGE_VENDOR Calvetra)
set(CPACK_PACKAGE_CONTACT "${CALVETRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "runs a private teaching institute, in Arabic")
# The summary is the synopsis line; this is the long description below it.
set(CPACK_PACKAGE_DESCRIPTION "Calvetra runs a private teaching institute (a tutoring or language centre)
from one desktop program: students by level, section and shift; teachers,
subjects and the weekly timetable; attendance by card reader or by hand; paid
cycles, subscriptions, payments and receipts with a QR code; marks sent to
parents through WhatsApp; dashboards, reports and printed PDF documents;
backup, restore and wipe of its one SQLite file.
.
The whole interface is in Arabic. It works offline, for one user, one copy at
a time. The command-line companion calvetra-admin makes consistent backups,
checks, restores, CSV and Excel exports and bulk imports of student names.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_FILE_NAME "calvetra_${PROJECT_VERSION}_amd64.deb")
set(CPACK_STRIP_FILES ON)
# Libraries come from the binaries (Qt's platform, image and multimedia plugins ship inside the Qt
# libraries we link); what Qt loads at run time by name does not show there: the colour emoji font for
# the symbols in our texts, and Qt's own Arabic texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, qt6-translations-l10n, fontconfig")
# The camera scanner reads frames through GStreamer.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good")
include(CPack)
