#!/usr/bin/env bash
# Installs what is missing, builds the program folder build/app, and then either
# starts Velmora (run) or runs every test (test).
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages, each for a reason:
packages=(
  cmake g++ make pkg-config          # the build
  qt6-base-dev qt6-base-dev-tools    # windows and controls (Qt 6 Widgets)
  qt6-translations-l10n              # Chinese texts of Qt's standard dialogs
  qt6-charts-dev                     # the charts of the statistics window (收文统计), on screen and in print
  libqt6opengl6-dev                  # Qt's OpenGL module, whose CMake files Qt Charts' CMake files ask for
  libsqlcipher-dev                   # the encrypted database file
  sqlcipher                          # tests: other programs write the file with the plain command line
  libsodium-dev                      # password hashes (Argon2id)
  libpq-dev                          # the shared register on a PostgreSQL server (client library)
  libssl-dev                         # SHA-256 of the scans a server register keeps (OpenSSL, with the processor's SHA instructions)
  mdbtools-dev                       # libmdb: the restore and the register move read an office's old Access (.mdb) files
  mdbtools                           # tests: the Access files the tests write are read back by mdb-schema and mdb-export
  postgresql-15                      # tests: a private PostgreSQL server (initdb, pg_ctl) for the server engine
  openssl                            # tests: the certificate authority and server certificate of the private server's TLS
  libxlsxwriter-dev                  # spreadsheet export (.xlsx written row by row); bench_import writes its workbooks
  xlsx2csv python3                   # tests read exported workbooks back with a reader we did not write
  fonts-wqy-microhei fonts-noto-cjk  # Chinese text on screen and in print
  libfontconfig-dev                  # the report font is checked by what the font system picks for its name
  locales                            # tests: the window tests run a second time on a Chinese desktop (zh_CN.UTF-8)
  tzdata                             # date tests run in zones whose clocks skipped hours
  libzip-dev                         # Tablift opens .xlsx workbooks (zip archives)
  libfreexl-dev                      # Tablift reads .xls workbooks
  libqt6printsupport6                # printing: preview, printers through CUPS, PDF
  libzint-dev                        # Code 128 barcodes on the circulation sheet
  cups-daemon cups-client            # tests: a private print scheduler and its queue (cupsd, lpadmin, lpstat)
  poppler-utils                      # tests: printed PDFs read back (pdftotext, pdftoppm, pdfinfo)
  zbar-tools                         # tests: the printed barcode decoded (zbarimg)
  dpkg-dev                           # the Debian package: dpkg-shlibdeps names the libraries it depends on
  clang libclang-rt-14-dev           # tests: the readers of outside files built with AddressSanitizer, UBSan and libFuzzer (tests/fuzz)
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng  # the words of scans: text recognition, Simplified Chinese and English
  libpoppler-qt6-dev                 # the words of scans: the text layer of a PDF, and its pages drawn for recognition
  tesseract-ocr                      # bench: the tesseract command the scan reader is measured against
  llvm-14                            # tests: llvm-symbolizer, so the sanitizers' reports name files and lines
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The offices run Chinese desktops; the window tests run there too. Generating a
# locale needs root, as installing does.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8' && [ "$(id -u)" = 0 ]; then
  sed -i 's/^# *\(zh_CN.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^zh_CN.UTF-8 UTF-8' /etc/locale.gen || echo 'zh_CN.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

case "${1:-run}" in
  run|test) ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
case "${1:-run}" in
  # Only what the program folder needs: a first start does not wait for the tests.
  run)  cmake --build build -j"$(nproc)" --target program
        exec build/app/Velmora ;;
  test) cmake --build build -j"$(nproc)"
        [ "$(id -u)" = 0 ] || echo "Not root: the test of the installed Debian package (package_install) is skipped; it installs the package and adds a user."
        cd build && ctest --output-on-failure
        bash ../tests/fuzz/sanitized.sh ;;
esac
