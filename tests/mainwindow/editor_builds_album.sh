#!/usr/bin/env bash
# As a person does it: starts the editor on a virtual screen, opens Tools > Create Album or Slide
# Show, adds a picture through the "+" picker (its full path typed into the name box, then Open),
# presses Create and answers what follows. The album program must then be written into the user's
# pictures folder, and started on its own it must show its window with the picture.
#
#   editor_builds_album.sh EDITOR            the editor as the build leaves it (scripts/run.sh)
#   editor_builds_album.sh --install BUILD   the build installed with `cmake --install` into a
#                                            private prefix, and the installed editor started
set -euo pipefail
if [ "$1" = "--install" ]; then
  build=$2
  editor=
else
  build=
  editor=$1
fi
source "$(dirname "$0")/virtual_screen.sh"

if [ -n "$build" ]; then
  cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "cmake --install failed"; exit 1; }
  editor=$work/prefix/bin/brightmere
  for f in bin/brightmere bin/BRMViewer share/brightmere/help share/applications/brightmere.desktop; do
    [ -e "$work/prefix/$f" ] || { find "$work/prefix" | head -50; echo "the install has no $f"; exit 1; }
  done
fi

# The picture: one colour no theme uses, 160 x 120.
mkdir -p "$work/pictures" "$XDG_CONFIG_HOME"
echo "XDG_PICTURES_DIR=\"$work/pictures\"" >"$XDG_CONFIG_HOME/user-dirs.dirs"
convert -size 160x120 xc:'rgb(201,37,94)' "$work/pictures/dune.png"

# Screenshots of the steps are kept in $BRM_KEEP_SCREENSHOTS when it names a folder.
shot() {  # name of the step
  [ -n "${BRM_KEEP_SCREENSHOTS:-}" ] && import -window root "$BRM_KEEP_SCREENSHOTS/$(date +%s%N)-$1.png" || true
}
visible() {  # ids of shown windows whose title matches the pattern
  xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
wait_for() {  # pattern; sets $found to the first shown window whose title matches, or fails
  found=
  for _ in $(seq 1 75); do
    found=$(visible "$1" | head -n1)
    [ -n "$found" ] && return 0
    kill -0 "$editor_pid" 2>/dev/null || { cat "$work/editor.log"; echo "the editor ended"; exit 1; }
    sleep 0.2
  done
  cat "$work/editor.log"
  echo "no window \"$1\" appeared"
  exit 1
}

start_editor
sleep 1
# Tools > Create Album or Slide Show: "Effec&ts" shares the Tools menu's letter, so the Help menu
# is opened by its letter and Left moves to Tools, the menu before it (its first item lights up);
# then its fourth item (after Html Editor, "Convert a Group of Images" and E-Mail Images).
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 200)) $((Y + 300)) click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key alt+h
sleep 0.5
xdotool key Left
sleep 0.3
xdotool key Down Down Down Return
wait_for "^Create distribution file"
builder=$found
sleep 0.5
xdotool windowfocus --sync "$builder" 2>/dev/null || true
# The page's tab bar has the keyboard: the target box, its browse button and the file list come
# before the "+" button.
xdotool key Tab Tab Tab Tab space
wait_for "^Select a File"
picker=$found
sleep 0.5
xdotool windowfocus --sync "$picker" 2>/dev/null || true
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/pictures/dune.png"
shot picker
xdotool key alt+o
for _ in $(seq 1 50); do
  [ -z "$(visible "^Select a File")" ] && break
  sleep 0.2
done
[ -z "$(visible "^Select a File")" ] || { cat "$work/editor.log"; echo "the picker took no typed path"; exit 1; }

# Create is the builder's default button; then every message is answered with Return.
xdotool windowfocus --sync "$builder" 2>/dev/null || true
xdotool key Return
album=$work/pictures/Viewer.Exe
answered=" "
for i in $(seq 1 150); do
  sleep 0.2
  for q in $(visible "^(Error|Warning|Create Distribution File|Progress)$"); do
    case "$answered" in *" $q "*) continue ;; esac
    answered="$answered$q "
    shot "message-$i"
    xdotool windowfocus --sync "$q" 2>/dev/null || true
    xdotool key Return
  done
  [ $((i % 25)) -eq 0 ] && answered=" "
  [ -s "$album" ] && [ -z "$(visible "^(Create distribution file|Error|Warning|Create Distribution File|Progress)")" ] && break
done
[ -s "$album" ] || { cat "$work/editor.log"; echo "no album was written"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=

# The album plays on its own: its window shows the picture.
(cd "$work" && exec "$album") >"$work/album.log" 2>&1 &
editor_pid=$!
wait_window "^Galleryworks$" "$work/album.log" album
shown=0
for _ in $(seq 1 30); do
  sleep 0.5
  import -window root "$work/screen.png"
  pixels=$(convert "$work/screen.png" -fill black +opaque 'rgb(201,37,94)' -fill white -opaque 'rgb(201,37,94)' \
    -format "%[fx:round(mean*w*h)]" info:)
  [ "$pixels" -ge 15000 ] && { shown=1; break; }
done
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/screen.png" "$BRM_KEEP_SCREENSHOT"
[ "$shown" -eq 1 ] || { cat "$work/album.log"; echo "the album does not show its picture ($pixels pixels)"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
