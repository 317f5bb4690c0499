#!/usr/bin/env bash
# The Windows installer's round trip under Wine: a silent install puts
# telvorant.exe into Program Files with its Start menu entry, the installed
# program gives its version, and the silent uninstall leaves nothing there.
# Usage: windows_installer_test.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
setup="$build/telvorant-$version-setup.exe"
wine=/usr/lib/wine/wine64
export WINEPREFIX="$build/installer-prefix" WINEDEBUG=-all
# The 64-bit server beside the loader, whatever PATH holds.
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver

fail() { echo "windows_installer_test: $*" >&2; exit 1; }

rm -rf "$WINEPREFIX"
"$wine" wineboot.exe --init >/dev/null 2>&1
"$wineserver" -w
programs="$WINEPREFIX/drive_c/Program Files/Telvorant"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Telvorant"

"$wine" "$setup" /S
"$wineserver" -w
for file in telvorant.exe LICENSE.txt uninstall.exe; do
  [ -f "$programs/$file" ] || fail "$file not installed in Program Files"
done
[ -f "$menu/Telvorant.lnk" ] || fail "no Start menu entry"

shown=$("$wine" "$programs/telvorant.exe" --version | tr -d '\r')
[ "$shown" = "telvorant $version" ] || fail "the installed program says \"$shown\""

"$wine" "$programs/uninstall.exe" /S
"$wineserver" -w
[ ! -e "$programs" ] || fail "left in Program Files: $(ls -A "$programs")"
[ ! -e "$menu" ] || fail "left in the Start menu: $(ls -A "$menu")"
echo "windows_installer_test: installed, ran and uninstalled telvorant $version"
