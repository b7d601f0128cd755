#!/usr/bin/env bash
# Starts a real screen-saver copy (one red picture) on a virtual screen in each of its modes:
# "/s" and "-root" fill the screen, a key and (after the first pause) a mouse move end the saver;
# "/p <id>" draws inside a host window at the preview size, "-window-id <id>" fills the host
# window, and a "/p" id that names no window gives a plain window of the preview size.
set -euo pipefail
saver=$1
make_album=$2
host_window=$3
# The virtual screen, private user folders and clean-up shared with the editor's checks.
source "$(dirname "$0")/../mainwindow/virtual_screen.sh"
command -v xwininfo >/dev/null || { echo "missing xwininfo: run scripts/setup.sh"; exit 1; }
host_pid=
trap '[ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null; cleanup' EXIT

mkdir -p "$work/saver"
convert -size 400x300 xc:red "$work/saver/red.png"
copy=$work/saver/Red.scr
"$make_album" --saver "$saver" "$copy" "Red" "$work/saver/red.png"

# Starts the copy with the arguments (in the background, as $editor_pid, so that the clean-up
# ends it) and waits for its shown window: sets $window.
start_saver() {
  "$copy" "$@" >"$work/saver.log" 2>&1 &
  editor_pid=$!
  window=
  for _ in $(seq 1 150); do
    window=$(xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$editor_pid" 2>/dev/null || { cat "$work/saver.log"; echo "the saver ($*) ended early"; exit 1; }
    sleep 0.2
  done
  cat "$work/saver.log"
  echo "no window of the saver ($*) appeared"
  exit 1
}
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/.*Geometry: *//p'; }
# The window's top left on the screen, "x,y" (also for a window inside another).
position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x "," y }'
}
# The id of the window that holds the window, in decimal.
parent_of() { printf '%d\n' "$(xwininfo -tree -id "$1" | awk '/Parent window id/ { print $4 }')"; }
# True when the saver has ended within the given tenths of a second.
ends_within() {
  for _ in $(seq 1 "$1"); do
    kill -0 "$editor_pid" 2>/dev/null || { wait "$editor_pid" 2>/dev/null || true; editor_pid=; return 0; }
    sleep 0.1
  done
  return 1
}
stop_saver() {
  kill "$editor_pid" 2>/dev/null || true
  wait "$editor_pid" 2>/dev/null || true
  editor_pid=
}
# "r g b" of the screen at x, y.
pixel() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
expect_colour() {  # x y red|green what
  local r g b
  read -r r g b <<<"$(pixel "$1" "$2")"
  case $3 in
    red) [ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ] && return 0 ;;
    green) [ "$g" -gt 150 ] && [ "$r" -lt 60 ] && [ "$b" -lt 60 ] && return 0 ;;
  esac
  echo "$4: the screen at ($1, $2) is $r $g $b, not $3"
  exit 1
}

screen=$(xdotool getdisplaygeometry | tr ' ' x)

# Full screen: the whole screen, the picture on it; a key ends it.
start_saver /s
[ "$(geometry "$window")" = "$screen" ] || { echo "/s: window $(geometry "$window"), screen $screen"; exit 1; }
sleep 1
expect_colour 200 150 red "/s"
# The small picture that takes clicks under the pointer hides nothing of the show.
expect_colour 5 5 red "/s at the top left corner"
xdotool key a
ends_within 50 || { echo "/s: a key did not end the saver"; exit 1; }
echo "/s: $screen, ended by a key"

# XScreenSaver's full-screen run; once the first pause is over a mouse move ends it.
start_saver -root
[ "$(geometry "$window")" = "$screen" ] || { echo "-root: window $(geometry "$window"), screen $screen"; exit 1; }
sleep 1.5
xdotool mousemove 500 400 sleep 0.2 mousemove 520 420
ends_within 50 || { echo "-root: a mouse move after the first pause did not end the saver"; exit 1; }
echo "-root: $screen, ended by a mouse move"

# A host window at (300, 200), 400 x 300, green.
"$host_window" 300 200 400 300 >"$work/host.txt" 2>"$work/host.log" &
host_pid=$!
for _ in $(seq 1 100); do [ -s "$work/host.txt" ] && break; sleep 0.1; done
host=$(head -n1 "$work/host.txt")
[ -n "$host" ] || { cat "$work/host.log"; echo "no host window"; exit 1; }
sleep 0.5
host_at=$(position "$host")
IFS=, read -r hx hy <<<"$host_at"
expect_colour $((hx + 200)) $((hy + 150)) green "the host window"

# Preview: inside the host, at its top left, 152 x 112; the rest of the host stays as it was.
start_saver /p "$host"
[ "$(geometry "$window")" = "152x112" ] || { echo "/p: window $(geometry "$window")"; exit 1; }
[ "$(parent_of "$window")" = "$host" ] || { echo "/p: the window is not inside the host"; exit 1; }
[ "$(position "$window")" = "$host_at" ] || { echo "/p: window at $(position "$window"), host at $host_at"; exit 1; }
sleep 1
expect_colour $((hx + 76)) $((hy + 56)) red "/p inside the preview"
expect_colour $((hx + 300)) $((hy + 250)) green "/p beside the preview"
stop_saver
echo "/p: 152x112 inside the host at $host_at"

# XScreenSaver's window id: the whole host window.
start_saver -window-id "$host"
[ "$(geometry "$window")" = "400x300" ] || { echo "-window-id: window $(geometry "$window")"; exit 1; }
[ "$(parent_of "$window")" = "$host" ] || { echo "-window-id: the window is not inside the host"; exit 1; }
[ "$(position "$window")" = "$host_at" ] || { echo "-window-id: window at $(position "$window")"; exit 1; }
sleep 1
expect_colour $((hx + 300)) $((hy + 250)) red "-window-id"
stop_saver
echo "-window-id: fills the host"

# XScreenSaver's own window named in the environment: the whole host window too.
XSCREENSAVER_WINDOW=$(printf '0x%x' "$host") start_saver -root
[ "$(geometry "$window")" = "400x300" ] || { echo "-root in a host: window $(geometry "$window")"; exit 1; }
[ "$(parent_of "$window")" = "$host" ] || { echo "-root in a host: the window is not inside the host"; exit 1; }
stop_saver
echo "-root with XSCREENSAVER_WINDOW: fills the host"

# An id that names no window: a plain window of the preview size.
start_saver /p 12345
[ "$(geometry "$window")" = "152x112" ] || { echo "/p without a host: window $(geometry "$window")"; exit 1; }
[ "$(parent_of "$window")" != "$host" ] || { echo "/p without a host: inside the host"; exit 1; }
stop_saver
echo "ok"
