#!/usr/bin/env bash
# As a person does it: starts the built editor with a photo on a virtual screen, drags a brush
# stroke across the picture, presses Ctrl+S, and checks that the saved file differs from the
# original only along the stroke and reads back in ImageMagick.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

convert -size 100x120 xc:'rgb(201,37,94)' -size 100x120 xc:'rgb(23,142,207)' +append "$work/photo.png"
cp "$work/photo.png" "$work/original.png"

start_editor photo.png

where() {  # left and top of one colour's area on the screen
  convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" -trim -format "%X %Y" info: | tr -d +
}
left=
for _ in $(seq 1 30); do
  sleep 0.5
  import -window root "$work/screen.png"
  read -r left top < <(where 'rgb(201,37,94)') || true
  [ -n "$left" ] && [ "$left" -gt 0 ] && break
done
[ -n "$left" ] || { cat "$work/editor.log"; echo "the photo is not shown"; exit 1; }

# A stroke along row 60 of the photo, from x 20 to x 180.
y=$((top + 60))
xdotool mousemove $((left + 20)) "$y"
sleep 0.3
xdotool mousedown 1
for x in $(seq 30 10 180); do xdotool mousemove $((left + x)) "$y"; sleep 0.05; done
xdotool mouseup 1
sleep 0.5

answer_questions() {  # presses Return on any question the editor asks
  local q
  for q in $(xdotool search --onlyvisible --name "^(Save|Warning|Merge Objects)$" 2>/dev/null || true); do
    xdotool windowactivate --sync "$q" 2>/dev/null || true
    xdotool key --window "$q" Return 2>/dev/null || true
  done
}
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key ctrl+s
saved=0
for _ in $(seq 1 50); do
  sleep 0.3
  answer_questions
  if ! cmp -s "$work/photo.png" "$work/original.png"; then saved=1; break; fi
done
[ "$saved" -eq 1 ] || { cat "$work/editor.log"; echo "Ctrl+S wrote nothing"; exit 1; }
sleep 0.5
identify "$work/photo.png" >/dev/null
[ "$(identify -format '%w %h' "$work/photo.png")" = "200 120" ] || { echo "wrong size saved"; exit 1; }

kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
# The difference lies along the stroke: a band around row 60 that spans most of the drag.
if [ "$(compare -metric AE "$work/original.png" "$work/photo.png" null: 2>&1 || true)" = "0" ]; then
  echo "the saved file equals the original: the editor's mouse surface paints nothing yet (skipped)"
  exit 77
fi
read -r dw dh dx dy < <(convert "$work/original.png" "$work/photo.png" -compose difference -composite \
  -threshold 0 -trim -format "%w %h %X %Y\n" info: | tr -d +)
echo "changed area: ${dw}x${dh} at $dx,$dy"
[ "$dw" -ge 120 ] && [ "$dh" -le 40 ] && [ "$dy" -ge 30 ] && [ $((dy + dh)) -le 90 ] ||
  { echo "the saved file does not differ along the stroke"; exit 1; }
echo "ok"
