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
  libsqlcipher-dev                   # the encrypted database file
  libsodium-dev                      # password hashes (Argon2id)
  libxlsxwriter-dev                  # spreadsheet export (.xlsx written row by row)
  xlsx2csv python3                   # tests read exported workbooks back with a reader we did not write
  fonts-wqy-microhei fonts-noto-cjk  # Chinese text on screen and in print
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

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

case "${1:-run}" in
  run)  exec build/app/Velmora ;;
  test) cd build && ctest --output-on-failure ;;
  *)    echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac
