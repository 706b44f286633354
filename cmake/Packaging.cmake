# The Debian package: `cmake --build <build> --target package` writes kestrin_<version>_<arch>.deb.
# The program, both libraries and the installation tool go to the standard places; the
# desktop entry and the icon put KESTRIN in the desktop's menu. Dependencies are Debian's own
# package names: Qt 6, unixODBC with the SQLite3 and PostgreSQL ODBC drivers, libsodium, the
# Liberation fonts and Qt's Danish translations.
include(GNUInstallDirs)

install(TARGETS KESTRIN kestrin-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# /usr/lib: a folder the loader searches also before its cache is renewed. The libraries carry
# their version in the name the loader looks for (libtessutil.so.1, a link to
# libtessutil.so.1.0); the unversioned link is a build-tree name only, as nothing outside
# KESTRIN is built against them.
set(kestrin_soversion ${PROJECT_VERSION_MAJOR})
set_target_properties(KESTRIN_q tessutil PROPERTIES VERSION ${PROJECT_VERSION}
                                                    SOVERSION ${kestrin_soversion})
install(TARGETS KESTRIN_q tessutil LIBRARY DESTINATION lib NAMELINK_SKIP)
install(FILES ${CMAKE_SOURCE_DIR}/resources/KESTRIN/kestrin.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/KESTRIN/icon221.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME kestrin.png)
# kestrin_gzip(<target> <source> <output>): <output> is <source> compressed as Debian's tools
# compress documentation (best compression, no name, no time stamp).
function(kestrin_gzip target source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" >\"$2\"" sh ${source} ${output}
    DEPENDS ${source} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# The package's documentation folder: the README, the copyright and licence statement and
# the package's change log; and a manual page for each command.
set(kestrin_debian ${CMAKE_BINARY_DIR}/debian)
kestrin_gzip(kestrin_changelog ${CMAKE_SOURCE_DIR}/resources/KESTRIN/changelog
             ${kestrin_debian}/changelog.Debian.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/resources/KESTRIN/copyright
              ${kestrin_debian}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrin)
foreach(command KESTRIN kestrin-admin)
  kestrin_gzip(${command}_manual ${CMAKE_SOURCE_DIR}/resources/KESTRIN/${command}.1
               ${kestrin_debian}/${command}.1.gz)
  install(FILES ${kestrin_debian}/${command}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The maintainer, as the change log (resources/KESTRIN/changelog) signs its entries.
set(CPACK_PACKAGE_CONTACT "KESTRIN developers <kestrin@tarnvale-rizurez.dk>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Danish clinical personality inventory: administration, scoring and reports")
# Lines of the long description stay within the 80 columns package tools show.
set(CPACK_PACKAGE_DESCRIPTION
    "KESTRIN administers the 175-item true/false clinical personality inventory
(Danish edition) on screen or from a paper form, scores it against Danish
norms, shows and prints the report sections and keeps a register of tested
persons. kestrin-admin creates an installation's database and test leader
accounts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6, libstdc++6, libgcc-s1, libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, libqt6network6, libxcb1, \
qt6-qpa-plugins, libodbc2, unixodbc, odbcinst, libsqliteodbc, odbc-postgresql, \
libsodium23, fonts-liberation2, qt6-translations-l10n")
# Programs built against the libraries depend on this version of the package (DEBIAN/shlibs);
# the loader's cache learns of the libraries through the trigger alone. The shlibs file is
# written here rather than by CPack, which would add maintainer scripts that run ldconfig
# themselves.
set(kestrin_shlibs "")
foreach(library KESTRIN_q tessutil)
  string(APPEND kestrin_shlibs
         "lib${library} ${kestrin_soversion} ${CPACK_PACKAGE_NAME} (= ${PROJECT_VERSION})\n")
endforeach()
file(CONFIGURE OUTPUT ${kestrin_debian}/shlibs CONTENT "${kestrin_shlibs}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/resources/KESTRIN/triggers
                                       ${kestrin_debian}/shlibs)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
