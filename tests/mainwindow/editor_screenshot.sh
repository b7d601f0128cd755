#!/usr/bin/env bash
# Starts the built editor on a virtual screen with a private set of user folders, finds its main
# window by its title, checks that a screenshot of the screen is not blank, that a second start
# hands over and ends without a window of its own, and that File > Exit ends the editor with its
# settings written.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

start_editor
sleep 1

import -window root "$work/screen.png"
colours=$(convert "$work/screen.png" -format "%k" info:)
deviation=$(convert "$work/screen.png" -format "%[fx:standard_deviation]" info:)
echo "screenshot: $colours colours, deviation $deviation"
[ "$colours" -gt 2 ] || { echo "the screen is blank"; exit 1; }
# The window's own area (660 x 480 at the top left) holds more than one colour too.
window_colours=$(convert "$work/screen.png" -crop 660x480+0+0 -format "%k" info:)
[ "$window_colours" -gt 2 ] || { echo "the main window is blank"; exit 1; }

# A second start hands its names to the running editor and ends at once, showing nothing.
before=$(xdotool search --name "Brightmere" 2>/dev/null | wc -l)
"$editor" a.bmp b.bmp >"$work/second.log" 2>&1 || { cat "$work/second.log"; echo "the second start failed"; exit 1; }
after=$(xdotool search --name "Brightmere" 2>/dev/null | wc -l)
[ "$after" -eq "$before" ] || { echo "the second start showed a window"; exit 1; }

# File > Exit ends the editor, and the settings are written at close.
# The window is looked up again before each try: the hand-over may have re-created it, and on a
# loaded machine a key can reach it before its menu is ready.
for _ in 1 2 3 4 5; do
  window=$(xdotool search --onlyvisible --name "^Brightmere Verdant$" 2>/dev/null | head -n1 || true)
  [ -n "$window" ] || break
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  xdotool key --window "$window" alt+f 2>/dev/null || true
  sleep 0.5
  xdotool key --window "$window" x 2>/dev/null || true
  for _ in $(seq 1 25); do kill -0 "$editor_pid" 2>/dev/null || break 2; sleep 0.2; done
done
status=0
wait "$editor_pid" || status=$?
editor_pid=
[ "$status" -eq 0 ] || { cat "$work/editor.log"; echo "the editor ended with $status"; exit 1; }
grep -q '"Window"="0,0,660,480"' "$BRM_REGISTRY_FILE" || { echo "the settings were not written"; exit 1; }
echo "ok"
