#!/usr/bin/env bash
# A person makes a new image on the built editor on a virtual screen: Ctrl+N, a width of 300 and a
# height of 200 typed into the "New Image" dialog, Return. A white picture of that size must then
# show in a document window: the screenshot holds a white block of 300 x 200 (less a few rows or
# columns the view may cut), and none 310 wide.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

start_editor
block() {  # 1 when the screenshot $1 holds a pure white block of $2 x $3 pixels
  convert "$1" -fill black +opaque 'rgb(255,255,255)' -fill white -opaque 'rgb(255,255,255)' \
    -morphology Erode "Rectangle:${2}x1" -morphology Erode "Rectangle:1x${3}" -format "%[fx:maxima]" info:
}
sleep 1
import -window root "$work/before.png"
[ "$(block "$work/before.png" 290 190)" = 0 ] || { echo "a white block shows before New"; exit 1; }

# A click into the empty frame gives the window the keyboard, as a person's first click does.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 100)) $((Y + 200)) click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key ctrl+n
dialog=
for _ in $(seq 1 50); do
  dialog=$(xdotool search --onlyvisible --name "^New Image$" 2>/dev/null | head -n1 || true)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || { cat "$work/editor.log"; echo "no New Image dialog"; exit 1; }
# The modal dialog takes the keyboard; keys go to the focused window.
sleep 0.5
xdotool windowfocus --sync "$dialog" 2>/dev/null || true
# The units box has the focus; the width and height fields follow it after the common sizes.
xdotool key Tab Tab ctrl+a
xdotool type --delay 50 300
xdotool key Tab ctrl+a
xdotool type --delay 50 200
xdotool key Return

grown=0
for _ in $(seq 1 20); do
  sleep 0.5
  import -window root "$work/after.png"
  if [ "$(block "$work/after.png" 290 190)" = 1 ]; then grown=1; break; fi
done
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/after.png" "$BRM_KEEP_SCREENSHOT"
[ "$grown" -eq 1 ] || { cat "$work/editor.log"; echo "no 300 x 200 white picture appeared"; exit 1; }
[ "$(block "$work/after.png" 310 190)" = 0 ] || { echo "the white picture is wider than 300"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
