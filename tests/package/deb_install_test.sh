#!/usr/bin/env bash
# Installs the package that deb_control_test.sh made into a throw-away root of
# its own (dpkg --root, so the machine's packages stay as they were and two
# runs never meet), starts both programs from their installed paths
# (telvorant by its menu entry's command and with the simulator) on an Xvfb of
# its own, then removes the package and checks that its files are gone.
set -euo pipefail
folder=$1
skip=77

for tool in dpkg dpkg-query Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit $skip; }
done
deb=$(echo "$folder"/telvorant_*.deb)
[ -f "$deb" ] || { echo "FAIL: no package in $folder"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The machine's own telvorant package, to see it untouched at the end.
machine_package() { dpkg-query -W -f='${Status} ${Version}' telvorant 2>/dev/null || true; }
machine_before=$(machine_package)

# An empty package database of the root's own. The libraries the programs
# need are the machine's, outside that database; the package has no
# maintainer scripts that could reach outside the root.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
in_root() {
  if ! dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless \
    --force-depends "$@" >"$work/dpkg.log" 2>&1; then
    cat "$work/dpkg.log"
    return 1
  fi
}

in_root --install "$deb"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
for program in telvorant plotan telvorant-sync; do
  [ -x "$root/usr/bin/$program" ] || { echo "FAIL: /usr/bin/$program is not installed"; exit 1; }
done

Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp 8>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 300); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_STATE_HOME=$work/home/state
export PATH=$root/usr/bin:$PATH
mkdir -p "$HOME"

# Starts a program in the background; true when it shows a window whose
# title matches within a bounded number of looks (30 s: a loaded machine
# starts programs slowly).
shows_window() {
  local title=$1
  shift
  "$@" >"$work/program.log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  for _ in $(seq 300); do
    if xdotool search --name "$title" >/dev/null 2>&1; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  cat "$work/program.log"
  return 1
}

# The data files' type, as the desktop's type database takes it in.
if command -v update-mime-database >/dev/null; then
  update-mime-database "$root/usr/share/mime" 2>/dev/null
  grep -q 'application/x-telvorant-data:\*\.tlv' "$root/usr/share/mime/globs2" ||
    fail "the type database does not know *.tlv"
fi

# A menu entry's command as the desktop runs it without files: the Exec line
# without its field codes (%f, %F, ...).
menu_command() {
  sed -n 's/^Exec=//p' "$root/usr/share/applications/$1.desktop" | sed 's/ *%[a-zA-Z]//g'
}

# Away from any build tree, so nothing but the installed files is found.
cd /
read -r -a words <<<"$(menu_command telvorant)"
[ "${words[0]}" = telvorant ] || fail "telvorant's menu entry starts ${words[0]}"
shows_window '^Profile - Telvorant$' "${words[@]}" ||
  fail "telvorant's menu entry showed no window"
# Without a file the viewer asks for one.
read -r -a words <<<"$(menu_command plotan)"
[ "${words[0]}" = plotan ] || fail "plotan's menu entry starts ${words[0]}"
shows_window '^Open$' "${words[@]}" || fail "plotan's menu entry showed no window"
shows_window '^Profile - Telvorant$' "$root/usr/bin/telvorant" --simulate \
  --registry "$work/demo.reg" --demo-profile="$work/data" --log "$work/telvorant.log" ||
  fail "telvorant with the simulator showed no window"
grep -q 'telvorant .* started' "$work/telvorant.log" || fail "nothing logged"

data=$work/run.tlv
printf 'Canal N 1\r\n71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n2026\r\n12\r\n25\r\nn= 1\r\ncharge 500.00\r\n        0 3650.25 3702.50\r\n       60 3655.00 3710.75\r\n' >"$data"
"$root/usr/bin/plotan" --png "$work/run.png" "$data" || fail "plotan --png failed"
[ "$(head -c 8 "$work/run.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "plotan --png wrote no PNG"
shows_window "^plotan - $data\$" "$root/usr/bin/plotan" "$data" || fail "plotan showed no window"

in_root --remove telvorant
while IFS= read -r file; do
  [ ! -e "$root$file" ] || fail "$file is still there after removal"
done <<<"$files"
[ -z "$(dpkg-query --admindir="$root/var/lib/dpkg" -W telvorant 2>/dev/null)" ] ||
  fail "the root's package database still holds telvorant"
[ "$(machine_package)" = "$machine_before" ] ||
  fail "the machine's telvorant package was '$machine_before', is now '$(machine_package)'"
exit $status
