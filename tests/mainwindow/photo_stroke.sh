# Shared by the editor's Xvfb checks that paint on a photo: sourced after virtual_screen.sh, not
# run. `make_photo` writes $work/photo.png (and its copy original.png), `find_photo` sets $left
# and $top of the photo on the screen, `paint_stroke` drags the brush along row 60 of the photo
# and sets $shown (1 when the stroke showed on the screen), `answer_questions` answers the
# questions whose titles match with Return (or the key given), once each, and `shot` keeps a screenshot in
# $BRM_KEEP_SCREENSHOTS when it names a folder.

# The photo: 200 x 120, a red half and a blue half.
make_photo() {
  convert -size 100x120 xc:'rgb(201,37,94)' -size 100x120 xc:'rgb(23,142,207)' +append "$work/photo.png"
  cp "$work/photo.png" "$work/original.png"
}

shot() {  # name of the step
  [ -n "${BRM_KEEP_SCREENSHOTS:-}" ] && import -window root "$BRM_KEEP_SCREENSHOTS/$(date +%s%N)-$1.png" || true
}

# The photo's left and top on the screen: its red half is found as the red pixels that have the
# blue half's colour 100 pixels to their right, so the red of the navigator's small copy or of
# the palette, which has no blue beside it, is not taken for it.
photo_corner() {
  convert "$work/screen.png" \
    \( -clone 0 -fill black +opaque 'rgb(201,37,94)' -fill white -opaque 'rgb(201,37,94)' \) \
    \( -clone 0 -roll -100+0 -fill black +opaque 'rgb(23,142,207)' -fill white -opaque 'rgb(23,142,207)' \) \
    -delete 0 -compose multiply -composite -trim -format "%X %Y" info: 2>/dev/null | tr -d +
}
# A busy editor shows the photo before its window has its final layout (the palettes and the
# document window still move it): the photo counts as found once two screenshots half a second
# apart show it at the same place.
find_photo() {
  local seen=
  left=
  for _ in $(seq 1 40); do
    sleep 0.5
    import -window root "$work/screen.png"
    read -r left top < <(photo_corner) || true
    if [ -n "$left" ] && [ "$left" -gt 0 ]; then
      [ "$seen" = "$left $top" ] && break
      seen="$left $top"
    fi
    left=
  done
  [ -n "$left" ] || { [ -n "$seen" ] && read -r left top <<<"$seen"; }
  [ -n "$left" ] || { cat "$work/editor.log"; echo "the photo is not shown"; exit 1; }
}

# A stroke along row 60 of the photo, from x 20 to x 180.
# A drag that a busy editor took only as the click that activates its window paints nothing: the
# row is looked at on the screen, and the drag made again (three times at most).
stroke_pixels() {  # pixels of the dragged row in the brush's colour, black
  import -window root "$work/screen.png"
  convert "$work/screen.png" -crop "160x1+$((left + 20))+$((top + 60))" +repage -fill white +opaque black \
    -negate -format "%[fx:round(mean*w*h)]" info:
}
paint_stroke() {
  local y=$((top + 60)) attempt x
  for attempt in 1 2 3; do
    # The photo may have moved since it was found: it is looked for again before a new drag.
    if [ "$attempt" -gt 1 ]; then
      find_photo
      y=$((top + 60))
    fi
    xdotool mousemove $((left + 20)) "$y"
    sleep 0.3
    xdotool mousedown 1
    for x in $(seq 30 10 180); do xdotool mousemove $((left + x)) "$y"; sleep 0.05; done
    xdotool mouseup 1
    shown=0
    for _ in $(seq 1 10); do
      sleep 0.5
      [ "$(stroke_pixels)" -ge 100 ] && { shown=1; break; }
    done
    [ "$shown" -eq 1 ] && break
  done
  echo "stroke drawn: $shown (drags: $attempt, photo at $left,$top)"
}

visible() {  # ids of shown windows whose title matches the pattern
  xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}
answered=" "
answer_questions() {  # pattern of the questions' titles, poll count[, the key that answers]
  local q
  [ $(($2 % 15)) -eq 0 ] && answered=" "
  for q in $(visible "$1"); do
    case "$answered" in *" $q "*) continue ;; esac
    answered="$answered$q "
    shot "question-$2"
    xdotool windowfocus --sync "$q" 2>/dev/null || true
    xdotool key "${3:-Return}"
  done
}

# Opens the File menu with a click on its title in the menu bar and waits until it shows as a
# second window of the editor.
open_file_menu() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 19)) $((Y + 8)) click 1
  for _ in $(seq 1 25); do
    sleep 0.2
    [ -n "$(xdotool search --onlyvisible --class brightmere 2>/dev/null | grep -vx "$window" | head -n1)" ] && return 0
  done
}
