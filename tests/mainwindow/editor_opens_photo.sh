#!/usr/bin/env bash
# Starts the built editor with a photo on the command line on a virtual screen, and checks that a
# document window shows the photo: a screenshot must hold both of the photo's colours over an
# area close to the photo's own, the two halves in the photo's order.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

# The photo: 120 x 80, its left half one colour and its right half another, colours no theme uses.
convert -size 60x80 xc:'rgb(201,37,94)' -size 60x80 xc:'rgb(23,142,207)' +append "$work/photo.png"

start_editor photo.png

count() {  # pixels of one colour in the screenshot
  convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:mean*w*h]" info: |
    cut -d. -f1
}
shown=0
for _ in $(seq 1 30); do
  sleep 0.5
  import -window root "$work/screen.png"
  red=$(count 'rgb(201,37,94)')
  blue=$(count 'rgb(23,142,207)')
  # Each half is 4800 pixels; the view may cut a few rows or columns, never most of it.
  if [ "$red" -ge 4000 ] && [ "$blue" -ge 4000 ]; then shown=1; break; fi
done
echo "photo colours on the screen: $red and $blue pixels"
[ "$shown" -eq 1 ] || { cat "$work/editor.log"; echo "the photo is not shown"; exit 1; }
# The red half lies left of the blue half, as in the photo.
red_x=$(convert "$work/screen.png" -fill black +opaque 'rgb(201,37,94)' -fill white -opaque 'rgb(201,37,94)' -trim -format "%X" info: | tr -d +)
blue_x=$(convert "$work/screen.png" -fill black +opaque 'rgb(23,142,207)' -fill white -opaque 'rgb(23,142,207)' -trim -format "%X" info: | tr -d +)
[ "$red_x" -lt "$blue_x" ] || { echo "the photo is shown mirrored ($red_x, $blue_x)"; exit 1; }

# The preview palette, brought back from where it was moved aside, shows the photo too.
xdotool windowmove "$palette" 700 500
shown=0
for _ in $(seq 1 20); do
  sleep 0.3
  import -window root "$work/screen.png"
  read -r px py pw ph < <(xdotool getwindowgeometry "$palette" |
    awk '/Position/ { split($2, p, ","); x = p[1]; y = p[2] } /Geometry/ { split($2, g, "x"); print x, y, g[1], g[2] }')
  convert "$work/screen.png" -crop "${pw}x${ph}+$px+$py" +repage "$work/palette.png"
  cp "$work/palette.png" "$work/screen.png"
  red=$(count 'rgb(201,37,94)')
  blue=$(count 'rgb(23,142,207)')
  if [ "$red" -ge 4000 ] && [ "$blue" -ge 4000 ]; then shown=1; break; fi
done
echo "photo colours in the preview palette at $px,$py: $red and $blue pixels"
[ "$shown" -eq 1 ] || { echo "the preview palette does not show the photo"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
