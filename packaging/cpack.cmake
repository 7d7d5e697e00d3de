# The Debian package made by `cmake --build build --target package` (build/velmora_*.deb).
# Its dependencies: the libraries the programs link, named by dpkg-shlibdeps from the
# Debian packages build.sh installs, and the packages the programs use without linking.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmora developers <velmora@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "register of incoming official documents
Velmora keeps the register of the official documents an office receives:
registration with the scanned document, handling opinion, circulation to
readers, archiving, lists and searches, printed circulation sheets and
spreadsheet exports. Its companion Tablift, started from Velmora's menu,
imports spreadsheet rows into the register.
.
Each user keeps the register in a folder of their own, made at the first
start; an office can also share one register on a PostgreSQL server.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  # Chinese text in reports and PDF; Qt's standard dialogs in Chinese
  "fonts-wqy-microhei, qt6-translations-l10n")
# Chinese text on screen
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
include(CPack)
