# Shared by the editor's Xvfb checks: sourced, not run. Checks the tools, makes a private set of
# user folders in $work, starts a virtual screen and exports its DISPLAY; `cleanup` (on exit)
# ends the editor ($editor_pid) and the screen and removes $work.
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/setup.sh"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
  [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime" "$work/work"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
export XDG_CACHE_HOME=$work/cache BRM_WORK_DIR=$work/work BRM_REGISTRY_FILE=$work/registry
export ASAN_OPTIONS=detect_leaks=0
unset QT_QPA_PLATFORM

# Xvfb picks a free display and names it; when several checks start screens at once, one can lose
# the display it named, so the screen is tried until it answers (three starts at most).
for attempt in 1 2 3; do
  rm -f "$work/display"
  exec 5>"$work/display"
  # -noreset: the screen must not reset when its last client (a probe of xdotool) leaves, or a
  # program that connects during the reset is refused.
  Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=:$(head -n1 "$work/display")
  answered=0
  for _ in $(seq 1 50); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then answered=1; break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$answered" -eq 1 ] && break
  kill "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  [ "$attempt" -eq 3 ] && { cat "$work/xvfb.log"; echo "no virtual screen answers"; exit 1; }
done

# Waits for a shown window whose title matches the pattern, while the program $editor_pid runs:
# sets $window, or ends the check with the program's log.
wait_window() {  # pattern, log file, what the program is called in messages
  window=
  for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$editor_pid" 2>/dev/null || { cat "$2"; echo "the $3 ended early"; exit 1; }
    sleep 0.2
  done
  cat "$2"
  echo "no window of the $3 appeared"
  exit 1
}

# Starts the editor in $work with the given arguments and waits for its main window: sets
# $editor_pid and $window, or ends the check.
# The preview palette opens over the main window's right side, where it stands at first start:
# it is moved aside, almost off the screen's lower right corner, so that it covers neither the
# tool box nor the document and its copy of a photo is not taken for the photo. $palette names it.
start_editor() {
  (cd "$work" && exec "$editor" "$@") >"$work/editor.log" 2>&1 &
  editor_pid=$!
  wait_window "^Brightmere Verdant" "$work/editor.log" editor
  local main=$window
  wait_window "^Preview" "$work/editor.log" editor
  palette=$window
  window=$main
  local size
  size=$(xdotool getdisplaygeometry)
  xdotool windowmove "$palette" "$((${size% *} - 8))" "$((${size#* } - 8))"
}
