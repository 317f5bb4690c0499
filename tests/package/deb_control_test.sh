#!/usr/bin/env bash
# Builds the Debian package into FOLDER, as `cpack -G DEB` does from a
# configured and built tree, and checks its control fields and contents.
set -euo pipefail
# A command that fails under set -e names itself instead of ending in silence.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
build=$1
folder=$2
version=$3

rm -rf "$folder"
mkdir -p "$folder"
if ! (cd "$build" && cpack -G DEB -B "$folder" >"$folder/cpack.log" 2>&1); then
  cat "$folder/cpack.log"
  exit 1
fi
packages=("$folder"/*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "FAIL: ${#packages[@]} packages made"; exit 1; }
deb=${packages[0]}
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
field() { dpkg-deb --field "$deb" "$1"; }

[ "$(field Package)" = telvorant ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = science ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
depends=$(field Depends)
for library in libc6 libstdc++6 libfltk1.3 libpq5; do
  [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
    fail "Depends has no $library: $depends"
done
# sed reads the whole text: head would end dpkg-deb early, a SIGPIPE that
# pipefail takes for a failure.
summary=$(field Description | sed -n 1p)
[ -n "$summary" ] || fail "no description"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long description"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in ./usr/bin/telvorant ./usr/bin/plotan ./usr/share/man/man1/telvorant.1.gz \
  ./usr/share/applications/telvorant.desktop ./usr/share/doc/telvorant/LICENSE \
  ./usr/bin/telvorant-sync ./usr/lib/systemd/user/telvorant-sync.service; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
exit $status
