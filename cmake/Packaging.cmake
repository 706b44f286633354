# The Debian package: `cmake --build <build> --target package` writes kestrin_<version>_<arch>.deb.
# The program, both libraries and the installation tool go to the standard places; the
# desktop entry and the icon put KESTRIN in the desktop's menu. Dependencies are Debian's own
# package names: Qt 6, unixODBC with the SQLite3 and PostgreSQL ODBC drivers, libsodium, the
# Liberation fonts and Qt's Danish translations.
include(GNUInstallDirs)

install(TARGETS KESTRIN kestrin-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# /usr/lib: a folder the loader searches also before its cache is renewed.
install(TARGETS KESTRIN_q tessutil LIBRARY DESTINATION lib)
install(FILES ${CMAKE_SOURCE_DIR}/resources/KESTRIN/kestrin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/KESTRIN/icon221.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME kestrin.png)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrin)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "KESTRIN <kestrin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Danish clinical personality inventory: administration, scoring and reports")
set(CPACK_PACKAGE_DESCRIPTION
    "KESTRIN administers the 175-item true/false clinical personality inventory (Danish
edition) on screen or from a paper form, scores it against Danish norms, shows and prints
the report sections and keeps a register of tested persons. kestrin-admin creates an
installation's database and test leader accounts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, \
qt6-qpa-plugins, libodbc2, unixodbc, odbcinst, libsqliteodbc, odbc-postgresql, \
libsodium23, fonts-liberation2, qt6-translations-l10n")
# The loader's cache learns of the libraries.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/KESTRIN/triggers)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
