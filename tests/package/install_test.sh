#!/usr/bin/env bash
# The Debian package from build to removal: built, checked by lintian and appstream,
# installed with apt, used by an unprivileged user from the menu entry's command under
# a virtual X display (sign in, register a document, close, start again and find it),
# then removed, leaving the user's register in place.
#
#   install_test.sh BUILD_FOLDER REGISTER_TITLES_PROGRAM
set -euo pipefail
build=$(cd "$1" && pwd)
titles=$2
here=$(cd "$(dirname "$0")" && pwd)

if [ "$(id -u)" != 0 ]; then
  echo "SKIPPED: the package test installs a package and adds a user, which needs root (CI runs it as root)."
  exit 77
fi
if dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "install ok installed"; then
  echo "SKIPPED: velmora is installed on this machine already; the package test would replace and remove it."
  exit 77
fi

step() { echo "== $(date +%T) $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

# What the test needs besides the build, each for a reason:
tools=(
  dpkg-dev           # dpkg-shlibdeps names the package's library dependencies
  lintian            # the package is checked as Debian checks packages
  appstream          # appstreamcli validates the AppStream metadata
  desktop-file-utils # desktop-file-validate checks the menu entry
  xvfb xauth         # a virtual X display for the windows
  xdotool            # drives the windows with keys and clicks, as a user does
  xlsx2csv           # reads the workbook Velmora exports
)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  step "installing ${missing[*]}"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null ||
    { apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; }
fi

user=velmora-check-$$
cleanup() {
  set +e
  [ -n "${user:-}" ] && id "$user" >/dev/null 2>&1 && { pkill -u "$user" 2>/dev/null; sleep 1; userdel -r "$user" 2>/dev/null; }
  dpkg-query -W -f='${Status}' velmora 2>/dev/null | grep -q "install ok installed" && apt-get remove -y -q velmora >/dev/null
  [ -n "${scripts:-}" ] && rm -rf "$scripts"
}
trap cleanup EXIT

step "building the package"
rm -f "$build"/velmora_*.deb
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/velmora_*.deb)
# Packaged once more, the same bytes: no time of day, no random salt in the package.
first=$(sha256sum "$deb" | cut -d' ' -f1)
sleep 1
cmake --build "$build" --target package >/dev/null
second=$(sha256sum "$deb" | cut -d' ' -f1)
echo "sha256 of two packagings: $first $second"
[ "$first" = "$second" ] || fail "two packagings of one build differ"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
dpkg-deb -f "$deb" Depends Recommends

step "lintian"
lintian --tag-display-limit 0 --display-info "$deb" | tee "$build/lintian.txt" || true
if grep -q '^E:' "$build/lintian.txt"; then fail "lintian reports errors"; fi
# The programs are built with Debian's hardening flags (fortify, stack protector,
# relro and bind-now, PIE). The readers call no libc function whose buffer size is
# unknown to the compiler, so nothing in them is fortified and lintian, as its
# description of the tag says, may report them; the other programs must not be.
if grep 'hardening-no-' "$build/lintian.txt" |
   grep -vE 'hardening-no-fortify-functions \[usr/lib/velmora/velmora-(jet|xls|scan)-reader\]' | grep -q .; then
  fail "lintian finds a program without hardening"
fi

step "installing with apt"
(cd "$build" && DEBIAN_FRONTEND=noninteractive apt-get install -y -q ./velmora_*.deb >/dev/null)
desktop=/usr/share/applications/org.velmora.velmora.desktop
desktop-file-validate "$desktop"
appstreamcli validate --no-net /usr/share/metainfo/org.velmora.velmora.metainfo.xml
[ -z "$(ls /usr/share/applications | grep -i tablift)" ] || fail "Tablift has a menu entry"
[ -f /usr/lib/velmora/template/data/sw.mdb ] || fail "the template's database was not laid out at installation"
for data in tesseract-ocr-chi-sim tesseract-ocr-eng; do
  dpkg-deb -f "$deb" Depends | grep -qw "$data" || fail "the package does not depend on $data"
done
for reader in velmora-jet-reader velmora-xls-reader velmora-scan-reader; do
  [ -x "/usr/lib/velmora/$reader" ] || fail "the reader $reader is not beside the programs"
done
# The Exec line, without the field codes a launcher fills in.
exec_line=$(sed -n 's/^Exec=//p' "$desktop" | sed 's/ %[fFuUdDnNickvm]//g')
[ -n "$exec_line" ] || fail "the menu entry has no Exec line"

step "a user of the machine"
useradd --create-home --shell /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
register=$home/.local/share/velmora
# The user may not read the source tree (a clone in root's home): the driver is copied.
scripts=$(mktemp -d)
cp "$here/drive_velmora.sh" "$scripts/"
chmod 755 "$scripts"
chmod 644 "$scripts/drive_velmora.sh"
as_user() {
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$scripts/drive_velmora.sh" "$@"
}
title="Check of the installed package $$"

step "first start: sign in, register a document, close"
as_user register "$title" $exec_line
[ -f "$register/data/sw.mdb" ] || fail "no register was made in $register"
[ -d "$register/file" ] && [ -f "$register/ini/sys.ini" ] || fail "the register folder $register is incomplete"
[ "$(stat -c %U "$register/data/sw.mdb")" = "$user" ] || fail "the register is not the user's own"
[ ! -e /usr/lib/velmora/data ] || fail "the installed program folder got a register"
"$titles" "$register" | grep -qxF "$title" || fail "the register in $register does not hold the document"

step "second start: the document is there"
as_user export "$title" $exec_line
grep -qF "$title" "$home/exported.csv" || fail "Velmora did not show the document at its second start"

step "removing the package"
DEBIAN_FRONTEND=noninteractive apt-get remove -y -q velmora >/dev/null
[ ! -e /usr/lib/velmora ] || fail "the package left /usr/lib/velmora behind: $(find /usr/lib/velmora)"
"$titles" "$register" | grep -qxF "$title" || fail "the user's register went with the package"
step "passed"
