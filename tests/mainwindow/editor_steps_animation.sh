#!/usr/bin/env bash
# Starts the built editor with a two-frame GIF on a virtual screen, presses the frame strip's
# ">" (Next frame) and checks with screenshots that the view shows frame 2 at once, composed as
# ImageMagick's -coalesce composes it: the second frame is a small block placed over the first
# (disposal "none"), so it must show over frame 1's picture, not over the paper.
#
# The button is found on the screen by a colour a style sheet gives it for this check (Qt's
# -stylesheet option); everything else is what a person sees and does.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

# Frame 1: 120 x 90, rows blending between two colours no theme uses (the top row is the only
# run of its colour); frame 2: a 40 x 30 block at (30, 20), frame 1 kept beneath it.
top='rgb(201,37,94)'
convert -size 120x90 gradient:"$top-rgb(40,160,90)" -dispose none \
  \( -size 40x30 xc:'rgb(23,142,207)' -repage 120x90+30+20 \) -set delay 50 -loop 0 "$work/anim.gif"
convert "$work/anim.gif" -coalesce -alpha off "$work/coalesced-%d.png"
[ -f "$work/coalesced-1.png" ] || { echo "ImageMagick did not coalesce the GIF"; exit 1; }
cat >"$work/strip.qss" <<'STYLE'
QToolButton[toolTip="Next frame"] { background-color: rgb(0, 255, 1); border: none; }
STYLE

start_editor -stylesheet "$work/strip.qss" anim.gif

# The picture's place: its top row, the only run of its colour 110 pixels long or more (the
# preview panel shows the picture smaller).
found=
for _ in $(seq 1 30); do
  sleep 0.5
  import -window root "$work/before.png"
  convert "$work/before.png" -fill black +opaque "$top" -fill white -opaque "$top" "$work/mask.png"
  read -r _ _ _ y0 < <(convert "$work/mask.png" -morphology Erode Rectangle:110x1 -trim \
    -format "%w %h %X %Y\n" info: 2>/dev/null | tr -d + || true)
  [ -n "${y0:-}" ] || continue
  # The first and last pixel of the run in that row.
  read -r x0 w < <(convert "$work/mask.png" -crop "1024x1+0+$y0" +repage txt:- |
    awk -F'[,:]' '/#FFFFFF/ { if (first == "") first = $1; last = $1 } END { print first, last - first + 1 }')
  if [ "${w:-0}" -eq 120 ]; then found=1; break; fi
done
[ -n "$found" ] || { cat "$work/editor.log"; echo "the animation is not shown"; exit 1; }
echo "picture at $x0,$y0"

# Pixels of the shown picture that differ from a coalesced frame.
differs() {  # screenshot, coalesced frame
  convert "$1" -crop "120x90+$x0+$y0" +repage "$work/shown.png"
  # compare exits with 1 when the pictures differ: the count is what matters.
  { compare -metric AE "$work/shown.png" "$2" null: 2>&1 || true; } | cut -d' ' -f1
}
first=$(differs "$work/before.png" "$work/coalesced-0.png")
echo "frame 1: $first pixels differ"
[ "$first" -eq 0 ] || { echo "frame 1 is not shown as composed"; exit 1; }

# The ">" button: the block of the style sheet's colour.
read -r bw bh bx by < <(convert "$work/before.png" -fill black +opaque 'rgb(0,255,1)' -fill white -opaque 'rgb(0,255,1)' \
  -trim -format "%w %h %X %Y\n" info: 2>/dev/null | tr -d + || true)
[ "${bw:-0}" -ge 8 ] && [ "${bw:-0}" -le 80 ] && [ "${bh:-0}" -ge 8 ] ||
  { cat "$work/editor.log"; echo "no Next frame button on the screen"; exit 1; }
xdotool mousemove "$((bx + bw / 2))" "$((by + bh / 2))"
sleep 0.3
xdotool click 1
# Away from the picture and the button, so that no hover or click repaints the view.
xdotool mousemove 5 5
sleep 1
import -window root "$work/after.png"
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/after.png" "$BRM_KEEP_SCREENSHOT"
second=$(differs "$work/after.png" "$work/coalesced-1.png")
echo "frame 2: $second pixels differ"
[ "$second" -eq 0 ] || { echo "after > the view does not show frame 2 as composed"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
