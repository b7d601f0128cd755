#!/usr/bin/env bash
# As a person does it: starts the built editor with a photo on a virtual screen, paints a stroke
# and chooses File > Exit. The document's question "... has been modified. Do you want to save
# the changes?" ("Save Image") must appear; Cancel keeps the editor running with the picture
# unsaved, Yes saves the stroke and ends the editor, No ends it and leaves the file as it was.
set -euo pipefail
editor=$1
for tool in compare; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done
source "$(dirname "$0")/virtual_screen.sh"
source "$(dirname "$0")/photo_stroke.sh"

# Starts the editor on a fresh photo, paints, chooses File > Exit and waits for the question:
# sets $question, or ends the check.
exit_with_stroke() {  # name of the run
  make_photo
  start_editor photo.png
  find_photo
  paint_stroke
  [ "$shown" -eq 1 ] || { cat "$work/editor.log"; echo "$1: the stroke did not show"; exit 1; }
  xdotool windowactivate --sync "$window" 2>/dev/null || true
  open_file_menu
  shot "$1-menu"
  xdotool key x  # "E&xit"
  question=
  for _ in $(seq 1 50); do
    sleep 0.2
    question=$(visible "^Save Image$" | head -n1)
    [ -n "$question" ] && break
    kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; echo "$1: the editor ended without asking"; exit 1; }
  done
  [ -n "$question" ] || { shot "$1-noquestion"; cat "$work/editor.log"; echo "$1: File > Exit asked nothing"; exit 1; }
  shot "$1-question"
  xdotool windowfocus --sync "$question" 2>/dev/null || true
}

# Waits up to 15 s for the editor to end; true when it did.
editor_ends() {
  for _ in $(seq 1 75); do
    kill -0 "$editor_pid" 2>/dev/null || { wait "$editor_pid" 2>/dev/null || true; editor_pid=; return 0; }
    sleep 0.2
  done
  return 1
}

unchanged() { [ "$(compare -metric AE "$work/original.png" "$work/photo.png" null: 2>&1 || true)" = "0" ]; }

# Cancel (Escape): the editor keeps running, its window shown, the file as it was.
exit_with_stroke cancel
xdotool key Escape
sleep 2
kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; echo "Cancel: the editor ended"; exit 1; }
[ -n "$(visible "^Brightmere Verdant")" ] || { echo "Cancel: the main window is gone"; exit 1; }
[ -z "$(visible "^Save Image$")" ] || { echo "Cancel: the question stays"; exit 1; }
unchanged || { echo "Cancel: the file was written"; exit 1; }
kill "$editor_pid"; wait "$editor_pid" 2>/dev/null || true; editor_pid=

# No (its underlined letter): the editor ends and the file is as it was.
exit_with_stroke no
xdotool key alt+n
editor_ends || { shot no-running; cat "$work/editor.log"; echo "No: the editor still runs"; exit 1; }
unchanged || { echo "No: the file was written"; exit 1; }

# Yes (Return): the stroke is saved (further questions of the save answered Yes), the editor ends.
exit_with_stroke yes
xdotool key Return
for i in $(seq 1 75); do
  kill -0 "$editor_pid" 2>/dev/null || break
  sleep 0.2
  answer_questions "^(Save|Warning|Merge Objects)$" "$i"
  # Saved as an opaque PNG, as it was opened.
  answer_questions "^PNG Format$" "$i" alt+n
done
editor_ends || { shot yes-running; cat "$work/editor.log"; echo "Yes: the editor still runs"; exit 1; }
! unchanged || { echo "Yes: the stroke was not saved"; exit 1; }
[ "$(identify -format '%w %h' "$work/photo.png")" = "200 120" ] || { echo "Yes: wrong size saved"; exit 1; }
echo "ok"
