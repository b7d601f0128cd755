#!/usr/bin/env bash
# The tool box as a person sees it, on a virtual screen with a photo open: every tool button and
# the palette button shows a picture (its region of the screenshot is not one flat colour), and
# the colour indicator shows the colours chosen: red after a left click on the red swatch, blue
# after a right click on the blue one, and both swapped after a click on the indicator.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

# A true-colour picture: a one-colour palette file would open as a two-colour document, whose
# tool box shows only black and white.
convert -size 120x80 xc:'rgb(201,37,94)' PNG24:"$work/photo.png"
start_editor photo.png
sleep 2

# The colour bar is found by its fuchsia swatch, the only 15 x 10 area of pure fuchsia (the
# swatch's 17 x 12 less its border); the swatch stands at (29, 144) in the colour bar, whose top
# left lies 292 pixels below the tool buttons' band.
locate() {
  import -window root "$work/screen.png"
  convert "$work/screen.png" -fill black +opaque 'rgb(255,0,255)' -fill white -opaque 'rgb(255,0,255)' \
    -define connected-components:verbose=true -connected-components 4 null: 2>/dev/null |
    awk '$2 ~ /^1[45]x(9|10|11)\+/ && $NF ~ /255/ { split($2, a, /[x+]/); print a[3], a[4]; exit }'
}
read -r fx fy < <(locate) || true
[ -n "${fx:-}" ] || { cat "$work/editor.log"; echo "the tool box's colour bar is not on the screen"; exit 1; }
bar_x=$((fx - 30)) bar_y=$((fy - 145))
tools_x=$bar_x tools_y=$((bar_y - 292))
echo "colour bar at $bar_x,$bar_y"

# Each tool button (25 x 25 at its place in the band) and the palette button (36 x 21 at 0, 72 of
# the colour bar): the inside, less a 3-pixel rim of frame and shading, must hold a picture.
flat() {  # x y w h: the standard deviation of the region's grey levels, in thousandths
  convert "$work/screen.png" -crop "$3x$4+$1+$2" +repage -colorspace gray \
    -format "%[fx:round(standard_deviation*1000)]" info:
}
places="2,0 42,0 2,26 42,26 2,52 2,168 28,258 2,78 2,138 42,52 42,108 2,108 42,78 2,198 42,168 2,228 42,228 42,198"
blank=0
n=0
for p in $places; do
  n=$((n + 1))
  x=$((tools_x + ${p%,*} + 3)) y=$((tools_y + ${p#*,} + 3))
  s=$(flat "$x" "$y" 19 19)
  echo "tool $n at $x,$y: $s"
  [ "$s" -ge 40 ] || blank=$((blank + 1))
done
s=$(flat $((bar_x + 3)) $((bar_y + 72 + 3)) 30 15)
echo "palette button: $s"
[ "$s" -ge 40 ] || blank=$((blank + 1))
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/screen.png" "$BRM_KEEP_SCREENSHOT"
[ "$blank" -eq 0 ] || { echo "$blank of 19 buttons show no picture"; exit 1; }

# The colour indicator (41 x 44 at 0, 24 of the colour bar).
count() {  # pixels of one colour inside the indicator
  convert "$work/screen.png" -crop "41x44+$bar_x+$((bar_y + 24))" +repage -fill black +opaque "$1" \
    -fill white -opaque "$1" -format "%[fx:round(mean*w*h)]" info:
}
indicator() {  # waits until the indicator holds at least 40 pixels of each colour given
  local c ok
  for _ in $(seq 1 20); do
    import -window root "$work/screen.png"
    ok=1
    for c in "$@"; do [ "$(count "$c")" -ge 40 ] || ok=0; done
    [ "$ok" -eq 1 ] && return 0
    sleep 0.3
  done
  return 1
}
indicator 'rgb(0,0,0)' 'rgb(255,255,255)' || { echo "the indicator does not show black and white at the start"; exit 1; }
red='rgb(255,0,0)' blue='rgb(0,0,255)'
xdotool mousemove $((bar_x + 29 + 8)) $((bar_y + 132 + 6)) click 1
indicator "$red" || { echo "the indicator does not show red after the red swatch was clicked"; exit 1; }
xdotool mousemove $((bar_x + 29 + 8)) $((bar_y + 180 + 6)) click 3
indicator "$red" "$blue" || { echo "the indicator does not show red and blue after a right click on blue"; exit 1; }
# Which colour is in front: the left colour's area is the indicator's top left.
front() { convert "$work/screen.png" -crop "1x1+$((bar_x + 8))+$((bar_y + 24 + 8))" +repage -format "%[pixel:p{0,0}]" info:; }
left_before=$(front)
xdotool mousemove $((bar_x + 8)) $((bar_y + 24 + 8)) click 1
sleep 1
import -window root "$work/screen.png"
left_after=$(front)
echo "front colour: $left_before, then $left_after"
[ "$left_before" != "$left_after" ] || { echo "a click on the indicator did not swap the colours it shows"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
