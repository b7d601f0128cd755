#!/usr/bin/env bash
# Makes an album from a copy of the built viewer, starts it on a virtual screen through a
# symbolic link that lies in another folder, finds its window by the album's title, checks that
# the window shows something, and closes it. Then a self-running album plays its one pass and
# ends by itself.
set -euo pipefail
viewer=$1
make_album=$2
# The virtual screen, private user folders and clean-up shared with the editor's checks.
source "$(dirname "$0")/../mainwindow/virtual_screen.sh"

mkdir -p "$work/album" "$work/elsewhere" "$work/cwd"
convert -size 120x90 gradient:orange-navy "$work/album/dunes.png"
printf 'first line\nsecond line\n' >"$work/album/notes.txt"
title="Dune Walk $$"
"$make_album" "$viewer" "$work/album/DuneWalk" "$title" "$work/album/dunes.png" "$work/album/notes.txt"
ln -s "$work/album/DuneWalk" "$work/elsewhere/open-me"


(cd "$work/cwd" && exec "$work/elsewhere/open-me") >"$work/viewer.log" 2>&1 &
editor_pid=$!
wait_window "^$title\$" "$work/viewer.log" viewer
sleep 1

import -window root "$work/screen.png"
colours=$(convert "$work/screen.png" -format "%k" info:)
echo "screenshot: $colours colours"
[ "$colours" -gt 20 ] || { echo "the window shows next to nothing"; exit 1; }

[ -n "${BRM_SCREENSHOT_OUT:-}" ] && cp "$work/screen.png" "$BRM_SCREENSHOT_OUT"

# The viewer is still running its album after all that; end it.
kill -0 "$editor_pid" 2>/dev/null || { cat "$work/viewer.log"; echo "the viewer ended on its own"; exit 1; }
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=

"$make_album" --self-running "$viewer" "$work/album/SelfRunning" "Self $$" "$work/album/dunes.png"
start=$(date +%s)
timeout 60 "$work/album/SelfRunning" >"$work/self.log" 2>&1 || { cat "$work/self.log"; echo "the self-running album did not end by itself"; exit 1; }
echo "self-running album ended after $(( $(date +%s) - start )) s"
echo "ok"
