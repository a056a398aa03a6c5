# Where a Linux desktop finds the program: the executable in bin, its menu entry in
# share/applications and its icon in the hicolor theme; and a Debian package of the same.
include(GNUInstallDirs)

install(TARGETS talvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/talvik.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/talvik.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvik)
set(CPACK_PACKAGE_VENDOR "Talvik")
set(CPACK_PACKAGE_CONTACT "Talvik maintainers <maintainers@talvik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rename files and folders with machine-translated names")
set(CPACK_PACKAGE_DESCRIPTION "Talvik lists a folder, translates the names of its files and \
folders through an online translation service, lets you correct every name by hand and renames \
the entries in place or renames copies in another folder, through a name template.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the program links come from dpkg-shlibdeps; what it only loads or reads at run
# time is named here: Qt's platform plugins, its Chinese translations, a font that has the
# Chinese captions, and the certificates that verify the service's HTTPS.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, ca-certificates")
include(CPack)
