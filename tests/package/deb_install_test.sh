#!/usr/bin/env bash
# Installs the package that deb_control_test.sh made on this machine, starts
# both programs from their installed paths (telvorant by its menu entry's
# command and with the simulator) on an Xvfb of its own, then removes the
# package and checks that its files are gone. Root only: skipped otherwise.
set -euo pipefail
folder=$1
skip=77

[ "$(id -u)" -eq 0 ] || { echo "skipped: installing a package needs root"; exit $skip; }
for tool in dpkg Xvfb xdotool flock; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit $skip; }
done
deb=$(echo "$folder"/telvorant_*.deb)
[ -f "$deb" ] || { echo "FAIL: no package in $folder"; exit 1; }

# One install at a time on this machine, whichever build tree runs it.
locks=/run/lock
[ -d "$locks" ] || locks=/tmp
exec 9>"$locks/telvorant-deb-install-test.lock"
flock 9

work=$(mktemp -d)
pids=()
installed=false
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if $installed; then dpkg --remove telvorant >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# dpkg refuses while another program holds its lock (an apt-get elsewhere):
# try again a bounded number of times.
with_dpkg() {
  local attempt
  for attempt in $(seq 60); do
    if "$@" >"$work/dpkg.log" 2>&1; then return 0; fi
    grep -q 'lock' "$work/dpkg.log" || break
    sleep 1
  done
  cat "$work/dpkg.log"
  return 1
}

with_dpkg dpkg --install "$deb"
installed=true
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}')
for program in /usr/bin/telvorant /usr/bin/plotan; do
  [ -x "$program" ] || { echo "FAIL: $program is not installed"; exit 1; }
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

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The data files' type, once the desktop's type database has taken it in.
mime_globs=/usr/share/mime/globs2
if command -v update-mime-database >/dev/null; then
  grep -q 'application/x-telvorant-data:\*\.tlv' "$mime_globs" ||
    fail "the type database does not know *.tlv"
fi

# A menu entry's command as the desktop runs it without files: the Exec line
# without its field codes (%f, %F, ...).
menu_command() {
  sed -n 's/^Exec=//p' "/usr/share/applications/$1.desktop" | sed 's/ *%[a-zA-Z]//g'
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
shows_window '^Profile - Telvorant$' /usr/bin/telvorant --simulate \
  --registry "$work/demo.reg" --demo-profile="$work/data" --log "$work/telvorant.log" ||
  fail "telvorant with the simulator showed no window"
grep -q 'telvorant .* started' "$work/telvorant.log" || fail "nothing logged"

data=$work/run.tlv
printf 'Canal N 1\r\n71.0\r\n 1.00000000000000E+0000\r\n-1.00000000000000E+0000\r\n2026\r\n12\r\n25\r\nn= 1\r\ncharge 500.00\r\n        0 3650.25 3702.50\r\n       60 3655.00 3710.75\r\n' >"$data"
/usr/bin/plotan --png "$work/run.png" "$data" || fail "plotan --png failed"
[ "$(head -c 8 "$work/run.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] ||
  fail "plotan --png wrote no PNG"
shows_window "^plotan - $data\$" /usr/bin/plotan "$data" || fail "plotan showed no window"

with_dpkg dpkg --remove telvorant
installed=false
if command -v update-mime-database >/dev/null; then
  ! grep -q 'application/x-telvorant-data' "$mime_globs" ||
    fail "the type database still knows the data files after removal"
fi
while IFS= read -r file; do
  [ ! -e "$file" ] || fail "$file is still there after removal"
done <<<"$files"
exit $status
