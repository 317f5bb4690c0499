#!/usr/bin/env bash
# The tree that `cmake --install` makes: every program answers --version with
# the project's version and has its manual page; every menu entry validates
# and names an installed program and icon; the viewer takes the data files'
# type; the documents are there.
set -euo pipefail
build=$1
version=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
usr=$root/usr
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

for file in bin/telvorant bin/plotan \
  share/doc/telvorant/README.md share/doc/telvorant/LICENSE \
  share/doc/telvorant/data-file-format.md share/doc/telvorant/examples/notify.conf \
  share/doc/telvorant/notifications.md share/mime/packages/telvorant.xml; do
  [ -s "$usr/$file" ] || fail "$file is not installed"
done
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
[ -z "$outside" ] || fail "installed outside the prefix: $outside"

for program in "$usr"/bin/*; do
  name=$(basename "$program")
  said=$("$program" --version 2>&1) || fail "$name --version failed"
  [ "$said" = "$name $version" ] || fail "$name --version says '$said'"
  page=$usr/share/man/man1/$name.1.gz
  if ! gzip -t "$page" 2>/dev/null; then
    fail "$name has no manual page"
  elif command -v man >/dev/null; then
    warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$name.1: $warnings"
  fi
done

# The manual page gives every option of --help in the same words: each help
# line, blanks squeezed, stands in the page as man shows it.
if command -v man >/dev/null && command -v col >/dev/null; then
  page=$(MANWIDTH=1000 man -l "$usr/share/man/man1/telvorant.1.gz" 2>/dev/null | col -b |
    tr -s ' \t\n' ' ')
  while IFS= read -r option; do
    [[ "$page" == *" $option "* ]] || fail "telvorant.1 does not say: $option"
  done < <("$usr/bin/telvorant" --help | sed -n 's/^  //p' | tr -s ' ')
fi

# The picture's width and height from its PNG header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

for entry in "$usr"/share/applications/*.desktop; do
  name=$(basename "$entry")
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "$name does not validate"
  fi
  grep -qx 'Categories=Science;Electronics;' "$entry" || fail "$name: categories"
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  [ -x "$usr/bin/$program" ] || fail "$name starts $program, which is not installed"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -s "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$name: no $icon.svg"
  pictures=("$usr"/share/icons/hicolor/*x*/apps/"$icon".png)
  [ -e "${pictures[0]}" ] || fail "$name: no $icon.png"
  for picture in "${pictures[@]}"; do
    [ -e "$picture" ] || continue
    folder=$(basename "$(dirname "$(dirname "$picture")")")
    [ "$(png_size "$picture")" = "$folder" ] || fail "$picture is not $folder"
  done
done

unit=$usr/lib/systemd/user/telvorant-sync.service
grep -qx 'ExecStart=/usr/bin/telvorant-sync $TELVORANT_SYNC_OPTIONS' "$unit" ||
  fail "telvorant-sync.service does not start the installed program"
grep -qx 'EnvironmentFile=%h/.config/telvorant/sync.env' "$unit" || fail "telvorant-sync.service: no options file"

viewer=$usr/share/applications/plotan.desktop
grep -q '^MimeType=.*application/x-telvorant-data;' "$viewer" || fail "plotan takes no data files"
types=$usr/share/mime/packages/telvorant.xml
for glob in '*.tlv' '*.dat'; do
  grep -qF "<glob pattern=\"$glob\"/>" "$types" || fail "no type for $glob"
done
if command -v xmllint >/dev/null; then
  xmllint --noout "$types" || fail "telvorant.xml is not well-formed"
fi

exit $status
