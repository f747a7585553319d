# Installation layout and the Debian package of both programs:
#   cmake --build <build> --target package   ->   zelvano_<version>_<arch>.deb
# The programs go to bin; the schema and the municipalities data to share/zelvano, whose
# presence beside bin is how an installed program knows it must keep its files elsewhere.
include(GNUInstallDirs)

set(ZELVANO_DESKTOP_ID example.zelvano.Zelvano)
set(ZELVANO_FTP_DESKTOP_ID example.zelvano.Zelvano_FtpClient)
set(packaging ${CMAKE_SOURCE_DIR}/packaging)

install(TARGETS zelvano zelvano-admin zelvano_ftpclient
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES db/schema.sql db/comuni_schema.sql db/comuni.csv
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvano)
# The sources and licences of the municipalities data travel with the data.
install(FILES db/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/zelvano)
install(FILES ${packaging}/${ZELVANO_DESKTOP_ID}.desktop ${packaging}/${ZELVANO_FTP_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging}/icons/${ZELVANO_DESKTOP_ID}.svg
              ${packaging}/icons/${ZELVANO_FTP_DESKTOP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${packaging}/${ZELVANO_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's documentation of a package: the licences and the changelog, compressed as dpkg
# expects it (no name or time stamp in the gzip header, so every build gives the same bytes).
execute_process(COMMAND gzip -9 -n -c ${packaging}/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/changelog)
install(FILES ${packaging}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelvano)
# The manual pages, compressed the same way.
foreach(program zelvano zelvano-admin zelvano_ftpclient)
    set(page ${packaging}/man/${program}.1)
    execute_process(COMMAND gzip -9 -n -c ${page} OUTPUT_FILE ${CMAKE_BINARY_DIR}/${program}.1.gz
                    COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})
    install(FILES ${CMAKE_BINARY_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvano)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zelvano")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "membership office of a teachers' union branch")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Zelvano keeps the register of members of the Zelva of Morlengo, a\n"
    "teachers' union branch, in a Firebird database shared with the branch's\n"
    "web portal (Italian user interface). zelvano-admin prepares an office\n"
    "installation; zelvano_ftpclient manages the files of the reserved area\n"
    "of the branch's web site.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Zelvano <assistenza@zelvano.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Libraries the programs link (the Firebird client among them) come from dpkg-shlibdeps;
# what they load or start at run time does not show there: Qt's Firebird driver, Firebird's
# embedded engine for the local databases and gbak for the local copy. Qt's platform plugins
# (xcb, offscreen) are part of libqt6gui6 on Debian 12, which the programs link. Report
# templates are drawn in Arial, Times New Roman and Courier New: fonts-liberation2 has fonts
# of the same metrics, so that texts take the room they were designed for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-ibase, firebird3.0-server-core, firebird3.0-utils, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Qt's own dialog texts (buttons, file dialogs) in Italian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
