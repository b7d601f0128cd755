#!/usr/bin/env bash
# As a person does it: starts the built editor with a photo on a virtual screen, drags a brush
# stroke across the picture, presses Ctrl+S, and checks that the saved file differs from the
# original only along the stroke and reads back in ImageMagick. Then saves copies through
# File > Save As as JPEG, BMP, GIF and TIFF, each name typed into the "Save Image" dialog, and
# checks that each reads back: BMP and TIFF pixel for pixel as the PNG, the GIF at its size, the
# JPEG close to it. The File menu is opened once before the stroke, so Ctrl+S must act on the
# state of the document as it is when pressed.
set -euo pipefail
editor=$1
for tool in compare identify; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done
source "$(dirname "$0")/virtual_screen.sh"

source "$(dirname "$0")/photo_stroke.sh"
make_photo
start_editor photo.png
find_photo
# A person looks at the File menu before painting (Save is then disabled: nothing changed yet);
# Ctrl+S after the stroke must still save.
open_file_menu
shot file-menu
# Escape until the menu is gone (a busy editor may show it late, after a first Escape).
for _ in $(seq 1 25); do
  xdotool key Escape
  sleep 0.3
  [ -z "$(xdotool search --onlyvisible --class brightmere 2>/dev/null | grep -vx "$window" | head -n1)" ] && break
done
paint_stroke
shot stroke
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool key ctrl+s
saved=0
for i in $(seq 1 50); do
  sleep 0.3
  answer_questions "^(Save|Warning|Merge Objects)$" "$i"
  # Saved as an opaque PNG, as it was opened.
  answer_questions "^PNG Format$" "$i" alt+n
  if ! cmp -s "$work/photo.png" "$work/original.png"; then saved=1; break; fi
done
[ "$saved" -eq 1 ] || { cat "$work/editor.log"; echo "Ctrl+S wrote nothing"; exit 1; }
sleep 0.5
shot ctrl-s
identify "$work/photo.png" >/dev/null
[ "$(identify -format '%w %h' "$work/photo.png")" = "200 120" ] || { echo "wrong size saved"; exit 1; }

# Save As as a person does it: a click on File in the menu bar, the menu's Save As (by its
# underlined letter), the full name typed into the "Save Image" dialog's name box, Return, and
# Return on whatever the format asks next (the GIF palette's "Save Options").
open_save_dialog() {  # sets $dialog, or leaves it empty when no dialog came up
  dialog=
  # The menu shows as a second window of the editor and grabs the keyboard; its Save As is "Save &As".
  open_file_menu
  shot "$1-menu"
  xdotool key a
  for _ in $(seq 1 75); do
    dialog=$(visible "^Save Image" | head -n1)
    [ -n "$dialog" ] && return 0
    sleep 0.2
  done
  xdotool key Escape
}
save_as() {  # file name in $work
  local target=$work/$1 attempt
  for attempt in 1 2 3; do
    open_save_dialog "$1"
    [ -n "$dialog" ] && break
  done
  [ -n "$dialog" ] || { shot "$1-nodialog"; cat "$work/editor.log"; echo "File > Save As opened no Save Image dialog for $1"; exit 1; }
  kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; echo "the editor ended"; exit 1; }
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  # The name box has the keyboard and holds the proposed name: it is replaced by the full path.
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$target"
  shot "$1-typed"
  xdotool key Return
  # Done when the file is there and no dialog of the save is left; questions are answered. The
  # name box's completion list, when it shows late, takes a Return for itself: while the dialog
  # stays, Return is pressed again now and then, as a person would.
  local done=0 q i
  for i in $(seq 1 300); do
    sleep 0.2
    if [ $((i % 15)) -eq 0 ] && [ -n "$(visible "^Save Image")" ]; then
      xdotool windowfocus --sync "$dialog" 2>/dev/null || true
      xdotool key Return
    fi
    kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; echo "the editor ended saving $1"; exit 1; }
    answer_questions "^(Save Options|Save As|Warning|Merge Objects)( |$)" "$i"
    answer_questions "^PNG Format$" "$i" alt+n
    if [ -s "$target" ] && [ -z "$(visible "^(Save Image|Save Options|Save As|Warning|Merge Objects)( |$)")" ]; then
      done=1
      break
    fi
  done
  shot "$1-saved"
  [ "$done" -eq 1 ] || { cat "$work/editor.log"; echo "Save As wrote no $1"; exit 1; }
}
for name in out.jpg out.bmp out.gif out.tif; do save_as "$name"; done

kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
# Each copy reads back at the picture's size; the lossless ones hold the saved PNG's pixels.
for name in out.jpg out.bmp out.gif out.tif; do
  size=$(identify -format '%w %h\n' "$work/$name" | head -n1) || { echo "$name does not read back"; exit 1; }
  [ "$size" = "200 120" ] || { echo "$name is $size, not 200 120"; exit 1; }
done
for name in out.bmp out.tif; do
  differ=$(compare -metric AE "$work/photo.png" "$work/$name" null: 2>&1 || true)
  [ "$differ" = "0" ] || { echo "$name differs from the saved PNG in $differ pixels"; exit 1; }
done
# The GIF may lose shades to its palette and the JPEG to its compression: both stay close.
for name in out.gif out.jpg; do
  error=$(compare -metric MAE "$work/photo.png" "$work/$name" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p' || true)
  echo "$name mean error $error"
  [ -n "$error" ] && awk -v e="$error" 'BEGIN { exit !(e < 0.02) }' || { echo "$name is far from the saved PNG"; exit 1; }
done
# The difference lies along the stroke: a band around row 60 that spans most of the drag.
if [ "$(compare -metric AE "$work/original.png" "$work/photo.png" null: 2>&1 || true)" = "0" ]; then
  echo "the saved file equals the original (the stroke showed on the screen: $shown): the stroke was not saved"
  exit 1
fi
read -r dw dh dx dy < <(convert "$work/original.png" "$work/photo.png" -compose difference -composite \
  -threshold 0 -trim -format "%w %h %X %Y\n" info: | tr -d +)
echo "changed area: ${dw}x${dh} at $dx,$dy"
[ "$dw" -ge 120 ] && [ "$dh" -le 40 ] && [ "$dy" -ge 30 ] && [ $((dy + dh)) -le 90 ] ||
  { echo "the saved file does not differ along the stroke"; exit 1; }
echo "ok"
