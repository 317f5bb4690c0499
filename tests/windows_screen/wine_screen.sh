# Driving telvorant.exe under Wine on an X server of its own, for the screen
# test and scripts/screenshot-windows (sourced by both).
#
# Wine draws the windows' frames itself (its X11 driver unmanaged), so there
# is no window manager to place, focus or close them and the screenshots show
# each window's title; a field is clicked before it is typed into. Every
# position below is within a window's frame, the caption included.
#
# The caller sets `work` (a folder for the server's files), `wine_prefix`
# and `fail` (a function that prints its arguments and exits).

wine=/usr/lib/wine/wine64
# The 64-bit server beside the loader, whatever PATH holds.
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver
# Each wait for a window, a file or the program's end gives up after this.
wait_limit=60

# A fresh prefix, made before the X server starts: wineboot shows nothing.
make_wine_prefix() {
  export WINEPREFIX=$wine_prefix WINEDEBUG=-all
  rm -rf "$WINEPREFIX"
  env -u DISPLAY "$wine" wineboot.exe --init >/dev/null 2>&1 || fail "wineboot did not make $WINEPREFIX"
  env -u DISPLAY "$wine" reg.exe add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 ||
    fail "the prefix's X11 driver setting was not stored"
  "$wineserver" -w
}

# An X server on the first free display; DISPLAY names it.
start_x_server() {
  local number=""
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  x_server=$!
  for _ in $(seq $((wait_limit * 10))); do
    number=$(sed -n 1p "$work/display")
    [ -n "$number" ] && break
    kill -0 "$x_server" 2>/dev/null || fail "Xvfb ended: $(cat "$work/xvfb.log")"
    sleep 0.1
  done
  [ -n "$number" ] || fail "Xvfb gave no display within $wait_limit s"
  export DISPLAY=:$number
}

# Ends what the session started: the prefix's Wine processes, the X server.
stop_wine_screen() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "$wineserver" -k 2>/dev/null || true
  fi
  if [ -n "${x_server:-}" ]; then
    kill "$x_server" 2>/dev/null || true
    wait "$x_server" 2>/dev/null || true
    x_server=""
  fi
}

# The visible window of that exact title, waited for. A search aborts on a
# window that goes while it looks (a dialog closing), so each look is retried.
window() {
  local found
  for _ in $(seq $((wait_limit * 10))); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
    sleep 0.1
  done
  fail "no window \"$1\" within $wait_limit s"
}

# Waits until no window of that title is visible any more: two looks in a
# row find none, since an aborted look finds none too.
window_gone() {
  local empty=0
  for _ in $(seq $((wait_limit * 10))); do
    if [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true)" ]; then
      empty=$((empty + 1))
      [ "$empty" -ge 2 ] && return 0
    else
      empty=0
    fi
    sleep 0.1
  done
  fail "window \"$1\" still open after $wait_limit s"
}

click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

# Types into the field at that position, clicked first to take the keys.
type_into() {
  click "$1" "$2" "$3"
  xdotool type --delay 20 "$4"
}

# Lines of the data file that are sample rows (I9, F8.2, F8.2).
data_rows() { tr -d '\r' <"$1" | grep -cE '^.{8}[0-9].{16}$' || true; }

# Waits until the data file holds that many rows.
wait_for_rows() {
  for _ in $(seq $((wait_limit * 5))); do
    [ -f "$1" ] && [ "$(data_rows "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  fail "$1 has $( [ -f "$1" ] && data_rows "$1" || echo no) rows after $wait_limit s, not $2"
}

# The profile list's "Demo" line, then Start!: the main window.
open_demo_profile() {
  local list
  list=$(window 'Profile - Telvorant')
  click "$list" 43 34
  click "$list" 243 37
  main=$(window 'Demo - Telvorant')
}

# Channel N's start button: `save` is the save dialog it opens.
open_save_dialog() {
  click "$main" 475 $((79 + ($1 - 1) * 25))
  save=$(window 'Save As')
}

# The data file's name typed into the save dialog of channel N, then Enter:
# `card` is the cell window that asks next.
name_data_file() {
  type_into "$save" 375 326 "$2"
  xdotool key Return
  # Wine's Save As returns a good while before the cell window shows.
  card=$(window "channel$1 - Cell - Telvorant")
}

# The cell's id typed into channel N's cell window, then its Start button.
type_cell_id() { type_into "$card" 180 42 "$1"; }
start_run() {
  click "$card" 142 141
  window_gone "channel$1 - Cell - Telvorant"
}

# Channel N started into that data file with that cell id.
start_channel() {
  open_save_dialog "$1"
  name_data_file "$1" "$2"
  type_cell_id "$3"
  start_run "$1"
}

# The main window's close button: `question` is the exit question it asks.
ask_to_exit() {
  local width
  width=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^WIDTH=//p')
  click "$main" $((width - 13)) 11
  question=$(window 'Telvorant Exit')
}

answer_yes() { click "$question" 56 82; }

# Waits for the program's process to end and sets `status` to its status.
wait_for_end() {
  for _ in $(seq $((wait_limit * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "the program had not ended $wait_limit s after the exit question"
  status=0
  wait "$1" || status=$?
}
