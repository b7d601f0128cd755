#!/usr/bin/env bash
# File > Open as a person meets it, on a virtual screen: Ctrl+O shows the picture dialog listing
# the user's pictures folder; a click on the first picture previews it, Shift+Down adds the
# second and previews that one, and Open (Alt+O) opens both in document windows.
set -euo pipefail
editor=$1
source "$(dirname "$0")/virtual_screen.sh"

# The user's pictures folder, named as the desktop names it.
mkdir -p "$work/config" "$work/Bilder"
echo "XDG_PICTURES_DIR=\"$work/Bilder\"" >"$work/config/user-dirs.dirs"
blue='rgb(23,142,207)' red='rgb(201,37,94)'
convert -size 60x40 xc:"$blue" "$work/Bilder/a-blue.png"
convert -size 70x30 xc:"$red" "$work/Bilder/b-red.png"

count() {  # pixels of one colour on the screen
  convert "$work/screen.png" -fill black +opaque "$1" -fill white -opaque "$1" -format "%[fx:round(mean*w*h)]" info:
}
shows() {  # waits until the screen holds at least $2 pixels of colour $1
  for _ in $(seq 1 25); do
    import -window root "$work/screen.png"
    [ "$(count "$1")" -ge "$2" ] && return 0
    sleep 0.2
  done
  return 1
}
# Screenshots of the steps are kept in $BRM_KEEP_SCREENSHOTS when it names a folder.
shot() {
  [ -n "${BRM_KEEP_SCREENSHOTS:-}" ] && cp "$work/screen.png" "$BRM_KEEP_SCREENSHOTS/$(date +%s%N)-$1.png" || true
}

start_editor
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + 100)) $((Y + 200)) click 1
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key ctrl+o
dialog=
for _ in $(seq 1 50); do
  dialog=$(xdotool search --onlyvisible --name "^Select an Image$" 2>/dev/null | head -n1 || true)
  [ -n "$dialog" ] && break
  sleep 0.2
done
[ -n "$dialog" ] || { cat "$work/editor.log"; echo "Ctrl+O showed no \"Select an Image\" dialog"; exit 1; }
sleep 1
import -window root "$work/screen.png"
shot dialog
[ "$(count "$blue")" -lt 100 ] || { echo "a picture shows before one was chosen"; exit 1; }
# The list lies below the dialog's 25-pixel tool bar; its first item is the first picture.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove $((X + 40)) $((Y + 25 + 10)) click 1
shows "$blue" 2000 || { shot no-preview; cat "$work/editor.log"; echo "a click on the first picture previews nothing"; exit 1; }
shot first
xdotool key shift+Down
shows "$red" 1800 || { shot no-second; echo "Shift+Down did not preview the second picture"; exit 1; }
shot second
xdotool key alt+o
for _ in $(seq 1 50); do
  [ -z "$(xdotool search --onlyvisible --name "^Select an Image$" 2>/dev/null || true)" ] && break
  sleep 0.2
done
# Both pictures open in document windows (the dialog's preview is gone with it).
opened=0
for _ in $(seq 1 30); do
  sleep 0.3
  import -window root "$work/screen.png"
  if [ "$(count "$blue")" -ge 2000 ] && [ "$(count "$red")" -ge 1800 ] &&
    [ -z "$(xdotool search --onlyvisible --name "^Select an Image$" 2>/dev/null || true)" ]; then
    opened=1
    break
  fi
done
shot opened
[ -n "${BRM_KEEP_SCREENSHOT:-}" ] && cp "$work/screen.png" "$BRM_KEEP_SCREENSHOT"
[ "$opened" -eq 1 ] || { cat "$work/editor.log"; echo "Open did not open both pictures"; exit 1; }
kill "$editor_pid" 2>/dev/null || true
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "ok"
