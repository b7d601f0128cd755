#!/usr/bin/env bash
# Starts a real icon-library viewer copy (a red icon, a picture and a text) on a virtual screen:
# its window has the stored size and the title, shows the icon on the backdrop at the icon view's
# place with its label, follows the arrow keys to the picture, and the copy without data says so.
set -euo pipefail
viewer=$1
make_icon_album=$2
# The virtual screen, private user folders and clean-up shared with the editor's checks.
source "$(dirname "$0")/../mainwindow/virtual_screen.sh"

mkdir -p "$work/icons"
convert -size 32x32 xc:red "$work/icons/red.ico"
convert -size 200x150 xc:'#00c000' "$work/icons/green.png"
printf 'a few words\n' >"$work/icons/notes.txt"
title="Desk Icons $$"
"$make_icon_album" "$viewer" "$work/icons/Desk" "$title" 5 "$work/icons/red.ico" "$work/icons/green.png" \
  "$work/icons/notes.txt"

"$work/icons/Desk" >"$work/viewer.log" 2>&1 &
editor_pid=$!
wait_window "^$title\$" "$work/viewer.log" "icon viewer"
sleep 1
geometry=$(xdotool getwindowgeometry "$window")
size=$(sed -n 's/.*Geometry: *//p' <<<"$geometry")
read -r wx wy < <(sed -n 's/.*Position: *\([0-9]*\),\([0-9]*\).*/\1 \2/p' <<<"$geometry")
[ "$size" = "640x480" ] || { echo "window $size, not the stored 640x480"; exit 1; }

# "r g b" of the screen at x, y.
pixel() {
  import -window root "$work/shot.png"
  convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
# The icon view lies 8 pixels into the viewer, which starts right of the list (200) and the
# splitter (4), below the button bar (92).
read -r r g b <<<"$(pixel $((wx + 204 + 8 + 16)) $((wy + 92 + 8 + 16)))"
[ "$r" -gt 200 ] && [ "$g" -lt 60 ] && [ "$b" -lt 60 ] || { echo "the icon shows $r $g $b, not red"; exit 1; }
cp "$work/shot.png" "$work/icon.png"
[ -n "${BRM_SCREENSHOT_OUT:-}" ] && cp "$work/shot.png" "$BRM_SCREENSHOT_OUT"

# The arrow key moves the list to the picture, which the picture view shows.
xdotool mousemove $((wx + 100)) $((wy + 110)) click 1
sleep 0.5
xdotool key Down
sleep 1
green=0
for dy in 40 80 120 160; do
  read -r r g b <<<"$(pixel $((wx + 204 + 200)) $((wy + 92 + dy)))"
  [ "$g" -gt 150 ] && [ "$r" -lt 60 ] && green=1
done
[ "$green" -eq 1 ] || { echo "the picture does not show after the arrow key"; exit 1; }
[ -n "${BRM_SCREENSHOT_OUT:-}" ] && cp "$work/shot.png" "${BRM_SCREENSHOT_OUT%.png}-picture.png"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=

# A copy without data: the error message, then the window with an empty list.
cp "$viewer" "$work/icons/Plain"
"$work/icons/Plain" >"$work/plain.log" 2>&1 &
editor_pid=$!
wait_window "^Error" "$work/plain.log" "icon viewer"
echo "ok"
