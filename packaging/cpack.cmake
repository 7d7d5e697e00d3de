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
  # Chinese text in reports and PDF; Qt's standard dialogs in Chinese; the recognition
  # data the reader of scans reads Simplified Chinese and English with
  "fonts-wqy-microhei, qt6-translations-l10n, tesseract-ocr-chi-sim, tesseract-ocr-eng")
# Chinese text on screen
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk")
# The template's database is laid out at installation and taken away at removal.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/maintainer/postinst
  ${CMAKE_CURRENT_LIST_DIR}/maintainer/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The same bytes whenever one commit is packaged: every file in it bears the commit's
# time (cpack reads SOURCE_DATE_EPOCH when it runs; a value set by the caller wins).
execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  OUTPUT_VARIABLE source_date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(source_date)
  file(WRITE ${CMAKE_BINARY_DIR}/cpack_source_date.cmake
    "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n  set(ENV{SOURCE_DATE_EPOCH} ${source_date})\nendif()\n")
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_source_date.cmake)
endif()
include(CPack)
