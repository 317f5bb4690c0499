#!/usr/bin/env bash
# telvorant.exe under Wine on a screen of its own: the Demo profile opened
# from the profile list, four channels started through the save dialog and
# the cell window, their data files filling, the main window closed through
# the exit question. The program must end with status 0, its event log show
# the four starts and a clean end, and every run leave its data file and its
# record ended by the program's exit (the exit that switches the currents off).
# Usage: windows_screen_test.sh TELVORANT_EXE BUILD_FOLDER
set -euo pipefail
program_file=$1
folder=$(cd "$2" && pwd)
work="$folder/screen-run"
wine_prefix="$folder/wine-prefix"

fail() {
  echo "windows_screen_test: $*" >&2
  [ -n "${DISPLAY:-}" ] && import -window root "$work/failure.png" 2>/dev/null &&
    echo "windows_screen_test: the screen at the failure: $work/failure.png" >&2
  exit 1
}
step() { echo "windows_screen_test: $*"; }
# A command that fails on its own says which, and where.
set -E
trap 'fail "line $LINENO: \"$BASH_COMMAND\" failed"' ERR

source "$(dirname "$0")/wine_screen.sh"
rm -rf "$work"
mkdir -p "$work/data"
unset DISPLAY
trap stop_wine_screen EXIT

step "making the Wine prefix $wine_prefix"
make_wine_prefix
start_x_server
step "starting telvorant.exe on display $DISPLAY"
data_folder="Z:$(echo "$work/data" | tr / '\\')"
"$wine" "$program_file" --simulate=COM1 --sim-speed 60 --registry screen-test \
  "--demo-profile=$data_folder" >"$work/program.out" 2>&1 &
program=$!

step "opening the Demo profile"
open_demo_profile
for channel in 1 2 3 4; do
  step "starting channel $channel"
  start_channel "$channel" "cell$channel.tlv" "NMC-00$channel"
done
for channel in 1 2 3 4; do
  step "waiting for rows in cell$channel.tlv"
  wait_for_rows "$work/data/cell$channel.tlv" 3
done
step "closing the main window"
ask_to_exit
answer_yes
wait_for_end "$program"
[ "$status" -eq 0 ] || fail "telvorant.exe ended with status $status: $(cat "$work/program.out")"

log="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Telvorant/telvorant.log"
[ -f "$log" ] || fail "no event log at $log"
cp "$log" "$work/telvorant.log"
for channel in 1 2 3 4; do
  started="info run: channel$channel started into $data_folder\\cell$channel.tlv"
  grep -qF "$started" "$log" || fail "the log does not say \"$started\": $(cat "$log")"
done
grep -q 'info exit: telvorant ended with status 0$' "$log" || fail "the log shows no clean end: $(cat "$log")"
! grep ' error ' "$log" || fail "the log holds errors"

for channel in 1 2 3 4; do
  data="$work/data/cell$channel.tlv"
  record="$data.json"
  [ "$(head -1 "$data" | tr -d '\r')" = "Canal N $channel" ] || fail "$data does not begin with its channel"
  [ -f "$record" ] || fail "no run record $record"
  grep -q "\"id\": \"NMC-00$channel\"" "$record" || fail "$record lacks the cell id: $(cat "$record")"
  grep -q '"end_reason": "program exit"' "$record" || fail "$record not ended by the exit: $(cat "$record")"
done

"$wineserver" -w
rm -rf "$wine_prefix"
step "four channels ran and the program ended cleanly; the files are in $work"
