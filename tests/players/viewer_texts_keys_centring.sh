#!/usr/bin/env bash
# The album viewer as a person meets it, on a virtual screen:
# - an album titled with "©", "é" and "ü" shows that title on its window (the album stores its
#   texts in its own one-byte code page; the viewer must read them back as written);
# - with the first of two pictures shown, a click on it in the list and the Down arrow key show
#   the second picture;
# - a self-running album whose show centres its pictures shows the picture in the middle of the
#   screen.
set -euo pipefail
viewer=$1
make_album=$2
source "$(dirname "$0")/../mainwindow/virtual_screen.sh"

mkdir -p "$work/album"
convert -size 160x120 xc:'rgb(201,37,94)' "$work/album/first.png"
convert -size 160x120 xc:'rgb(23,142,207)' "$work/album/second.png"

count() {  # pixels of one colour in the screenshot
  convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:round(mean*w*h)]" info:
}

# Texts: the window title is the album's title as typed.
title="Café Brücke © $$"
"$make_album" --status "Copyright ©2024 Café Brücke" "$viewer" "$work/album/Texts" "$title" \
  "$work/album/first.png" "$work/album/second.png"
(cd "$work" && exec "$work/album/Texts") >"$work/viewer.log" 2>&1 &
editor_pid=$!
wait_window "Br" "$work/viewer.log" viewer
sleep 1
shown_title=$(xdotool getwindowname "$window")
echo "window title: $shown_title"
[ "$shown_title" = "$title" ] || { echo "the title reads back as \"$shown_title\", not \"$title\""; exit 1; }

# Keys: the first picture is shown; a click on its list entry gives the list the keyboard, and
# Down must bring the second picture.
shown() {  # 1 when the colour covers most of a 160 x 120 picture on the screen
  local i
  for i in $(seq 1 20); do
    import -window root "$work/screen.png"
    [ "$(count "$1")" -ge 15000 ] && { echo 1; return; }
    sleep 0.3
  done
  echo 0
}
[ "$(shown 'rgb(201,37,94)')" = 1 ] || { cat "$work/viewer.log"; echo "the first picture is not shown"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 40)) $((Y + 100)) click 1
sleep 0.5
xdotool key Down
[ "$(shown 'rgb(23,142,207)')" = 1 ] || { cat "$work/viewer.log"; echo "Down moved the list but the second picture is not shown"; exit 1; }
xdotool key Up
[ "$(shown 'rgb(201,37,94)')" = 1 ] || { cat "$work/viewer.log"; echo "Up did not bring the first picture back"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=

# Centring: the self-running show fills the 1024 x 768 screen; the picture's middle is the
# screen's middle.
"$make_album" --centred "$viewer" "$work/album/Centred" "Centred $$" "$work/album/second.png"
(cd "$work" && exec "$work/album/Centred") >"$work/centred.log" 2>&1 &
editor_pid=$!
found=0
for _ in $(seq 1 40); do
  sleep 0.25
  import -window root "$work/screen.png"
  if [ "$(count 'rgb(23,142,207)')" -ge 15000 ]; then found=1; break; fi
done
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/screen.png" "$BRM_KEEP_SCREENSHOT"
[ "$found" -eq 1 ] || { cat "$work/centred.log"; echo "the show never showed its picture"; exit 1; }
read -r w h x y < <(convert "$work/screen.png" -fill black +opaque 'rgb(23,142,207)' -fill white \
  -opaque 'rgb(23,142,207)' -trim -format "%w %h %X %Y\n" info: | tr -d +)
echo "picture at $x,$y, $w x $h"
mx=$((x + w / 2)) my=$((y + h / 2))
[ "$mx" -ge 507 ] && [ "$mx" -le 517 ] && [ "$my" -ge 379 ] && [ "$my" -le 389 ] ||
  { echo "the picture's middle is at $mx,$my, not the screen's middle 512,384"; exit 1; }
# The show's own end is not what this checks: on a loaded machine it can outlast the timeout.
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
