#!/usr/bin/env bash
# The editor's memory as a person uses it: the built program (a Release build) on a virtual
# screen opens a 4000 x 3000 JPEG photograph and ten brush strokes are dragged across it with
# xdotool. Prints the resident memory (VmRSS) after the picture shows and after each stroke,
# and the peak (VmHWM), in MB.
#
#   bench/editor_memory.sh [editor program, default build/release/src/app/brightmere]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
editor=$(realpath "${1:-$root/build/release/src/app/brightmere}")
[ -x "$editor" ] || { echo "build the editor first (cmake -S $root -B $root/build/release -DCMAKE_BUILD_TYPE=Release)" >&2; exit 1; }
source "$root/tests/mainwindow/virtual_screen.sh"

# The photograph: smooth colours with grain, and a flat block at its top left by which the
# script finds the picture on the screen.
top='rgb(201,37,94)'
convert -size 4000x3000 gradient:'rgb(230,200,120)-rgb(20,60,140)' \
  \( -size 4000x3000 xc:gray50 +noise Gaussian -colorspace gray \) -compose overlay -composite \
  -fill "$top" -draw 'rectangle 0,0 599,399' -quality 92 "$work/photo.jpg"

start_editor photo.jpg

mb() { awk -v k="$1" '$1 == k ":" { printf "%.0f", $2 / 1024 }' "/proc/$editor_pid/status"; }

found=
for _ in $(seq 1 60); do
  sleep 0.5
  import -window root "$work/shown.png"
  read -r w h x0 y0 < <(convert "$work/shown.png" -fuzz 6% -fill black +opaque "$top" -fill white -opaque "$top" \
    -trim -format "%w %h %X %Y\n" info: 2>/dev/null | tr -d + || true)
  if [ "${w:-0}" -ge 250 ] && [ "${h:-0}" -ge 170 ]; then found=1; break; fi
done
[ -n "$found" ] || { cat "$work/editor.log"; echo "the photograph is not shown"; exit 1; }
sleep 2
printf '%-28s %8s\n' "after opening" "$(mb VmRSS) MB"

for stroke in $(seq 1 10); do
  y=$((y0 + 10 + stroke * 15))
  xdotool mousemove "$((x0 + 20))" "$y"
  sleep 0.2
  xdotool mousedown 1
  for x in $(seq $((x0 + 24)) 8 $((x0 + 220))); do xdotool mousemove "$x" "$y"; sleep 0.01; done
  xdotool mouseup 1
  sleep 1.5
  printf '%-28s %8s\n' "after stroke $stroke" "$(mb VmRSS) MB"
done
printf '%-28s %8s\n' "peak" "$(mb VmHWM) MB"
# The strokes must have reached the picture, or the figures say nothing.
import -window root "$work/painted.png"
convert "$work/shown.png" -crop "250x170+$x0+$y0" +repage "$work/a.png"
convert "$work/painted.png" -crop "250x170+$x0+$y0" +repage "$work/b.png"
changed=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1 || true)
echo "pixels the strokes changed on the screen: $changed"
[ "${changed:-0}" -gt 500 ] || { echo "the strokes did not paint"; exit 1; }
