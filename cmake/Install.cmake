# Where a Linux desktop finds the program: the executable in bin, its menu entry in
# share/applications, its icon in the hicolor theme and its manual page; the README, the copyright
# file and the changelog where Debian keeps them; and a Debian package of the same.
include(GNUInstallDirs)

# The manual page, the README and the changelog are compressed as Debian wants them (documents
# over 4 kB): gzip -9n, the best compression and no name or time in the header, so that two builds
# give the same bytes.
find_program(TALVIK_GZIP gzip REQUIRED)
set(talvik_documents ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_SOURCE_DIR}/packaging/talvik.1.in ${talvik_documents}/source/talvik.1 @ONLY)
function(talvik_gzip_document source name)
  add_custom_command(OUTPUT ${talvik_documents}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${talvik_documents}/${name}
    COMMAND ${TALVIK_GZIP} -9nf ${talvik_documents}/${name}
    DEPENDS ${source}
    VERBATIM)
endfunction()
talvik_gzip_document(${talvik_documents}/source/talvik.1 talvik.1)
talvik_gzip_document(${CMAKE_SOURCE_DIR}/packaging/changelog changelog.Debian)
talvik_gzip_document(${CMAKE_SOURCE_DIR}/README.md README.md)
add_custom_target(talvik_documents
  DEPENDS ${talvik_documents}/talvik.1.gz ${talvik_documents}/changelog.Debian.gz
  ${talvik_documents}/README.md.gz)
# Built with the program, so that installing after building the program alone finds them.
add_dependencies(talvik talvik_documents)

install(TARGETS talvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/talvik.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/talvik.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${talvik_documents}/talvik.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${talvik_documents}/changelog.Debian.gz
  ${talvik_documents}/README.md.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/talvik)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME talvik)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvik)
set(CPACK_PACKAGE_VENDOR "Talvik")
set(CPACK_PACKAGE_CONTACT "Talvik maintainers <maintainers@talvik.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Rename files and folders with machine-translated names")
set(CPACK_PACKAGE_DESCRIPTION "Talvik lists a folder, translates the names of its files and
folders through an online translation service, lets you correct every name by
hand and renames the entries in place or renames copies in another folder,
through a name template.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The first packaging of each version: the package's version is <version>-1, as the top entry of
# packaging/changelog says (scripts/package checks that the two agree).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The program is shipped stripped. Its debug information is not packaged: the debug-symbol
# package CMake 3.25 makes lists its files under the build folder's path in its md5sums.
set(CPACK_STRIP_FILES ON)
# The libraries the program links come from dpkg-shlibdeps; what it only loads or reads at run
# time is named here: Qt's platform plugins, its Chinese translations, a font that has the
# Chinese captions, the certificates that verify the service's HTTPS, and for the local
# conversions OpenCC's library and the dictionaries it reads and MeCab's UTF-8 IPA dictionary.
# The table of Chinese word readings is built into the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, qt6-translations-l10n, fonts-wqy-microhei | fonts-noto-cjk, ca-certificates, \
libopencc1.1, libopencc-data, mecab-ipadic-utf8")
include(CPack)
