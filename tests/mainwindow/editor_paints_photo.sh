#!/usr/bin/env bash
# Starts the built editor with a photo on a virtual screen, drags the brush across the picture
# and checks with screenshots that the stroke's colour now lies along the dragged path, inside
# the photo, and that nothing else of the photo changed.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

# The photo: 160 x 100, a top-to-bottom blend between two colours no theme uses, with noise so
# that its pixels differ from each other as in a photograph (the top row stays exact).
convert -size 160x100 gradient:'rgb(201,37,94)-rgb(23,142,207)' \
  \( -size 160x99 xc:gray50 +noise Uniform -colorspace gray -level 45%,55% \) -geometry +0+1 -compose overlay -composite \
  -depth 8 -type TrueColor "PNG24:$work/photo.png"
top='rgb(201,37,94)'

start_editor photo.png

# The photo's place on the screen: its top row is the one run of its colour 150 to 160 pixels
# wide (the document's preview shows the photo's top-left corner too, narrower).
found=
for _ in $(seq 1 30); do
  sleep 0.5
  import -window root "$work/before.png"
  read -r w h x0 y0 < <(convert "$work/before.png" -fill black +opaque "$top" -fill white -opaque "$top" \
    -define connected-components:verbose=true -connected-components 8 null: 2>/dev/null |
    awk '$NF == "gray(255)" || $NF == "srgb(255,255,255)" { split($2, g, /[x+]/); if (g[1] >= 150 && g[1] <= 160 && g[2] <= 2) { print g[1], g[2], g[3], g[4]; exit } }') || true
  if [ -n "${w:-}" ]; then found=1; break; fi
done
[ -n "$found" ] || { cat "$work/editor.log"; echo "the photo is not shown"; exit 1; }
echo "photo at $x0,$y0"

# The brush is the tool chosen at start. Drag along the photo's middle row.
y=$((y0 + 50))
xdotool mousemove "$((x0 + 20))" "$y"
sleep 0.3
xdotool mousedown 1
for x in $(seq $((x0 + 24)) 4 $((x0 + 140))); do xdotool mousemove "$x" "$y"; sleep 0.02; done
xdotool mouseup 1
xdotool mousemove "$((x0 + 200))" "$((y0 + 200))"
sleep 1
import -window root "$work/after.png"

crop="160x100+$x0+$y0"
convert "$work/before.png" -crop "$crop" +repage "$work/b.png"
convert "$work/after.png" -crop "$crop" +repage "$work/a.png"
# Where the photo changed: the bounding box of all differing pixels.
read -r cw ch cx cy < <(convert "$work/b.png" "$work/a.png" -compose difference -composite -threshold 0 \
  -trim -format "%w %h %X %Y\n" info: | tr -d +)
echo "changed area: ${cw}x${ch} at $cx,$cy"
# The changes form a thin band along the dragged row, from near its start to near its end.
[ "$ch" -le 5 ] && [ "$cy" -ge 47 ] && [ "$((cy + ch))" -le 54 ] || { echo "paint away from the path"; exit 1; }
[ "$cx" -le 22 ] && [ "$cw" -ge 115 ] && [ "$((cx + cw))" -le 143 ] || { echo "the stroke does not follow the drag"; exit 1; }
# Every changed pixel has the stroke's colour (the swatch's left colour, black at start), and the
# stroke is not broken.
changed=$(convert "$work/b.png" "$work/a.png" -compose difference -composite -threshold 0 -format "%[fx:mean*w*h]" info: | cut -d. -f1)
black=$(convert "$work/a.png" -fill white +opaque black -fill black -opaque black -negate -format "%[fx:mean*w*h]" info: | cut -d. -f1)
echo "changed pixels: $changed, black pixels: $black"
[ "$black" -ge 115 ] || { echo "the stroke is broken"; exit 1; }
[ "$changed" -le "$black" ] || { echo "pixels changed to another colour than the stroke's"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
