#!/usr/bin/env bash
# A second start of the program on a real X server (Xvfb), with the first copy's window
# behind another client's window that has the keyboard: the second start ends silently with
# exit code 0, and the first copy's window is then on top and has the keyboard.
#   second_start.sh BUILD_DIR [SCREENSHOT_DIR]
# The X server has no window manager, so "active" is what X itself keeps: the window with
# the input focus (xdotool getwindowfocus) and the stacking order of the root's children
# (xwininfo lists them topmost first). Prints "second_start: N passed, M failed".
set -euo pipefail
bin="$(cd "$1" && pwd)/bin"
shots="${2:-}"
. "$(dirname "$0")/xdrive.sh"
cover_pid=""
trap 'if [ -n "$cover_pid" ]; then kill "$cover_pid" 2>/dev/null || true; fi; cleanup' EXIT

# Whether window $1 lies above window $2 among the root's children.
above() {
  local order
  order="$(xwininfo -root -children | awk '/^ +0x/ {print $1}')"
  local first second
  first="$(grep -n -x "$(printf '0x%x' "$1")" <<<"$order" | cut -d: -f1)"
  second="$(grep -n -x "$(printf '0x%x' "$2")" <<<"$order" | cut -d: -f1)"
  [ -n "$first" ] && [ -n "$second" ] && [ "$first" -lt "$second" ]
}
visible_program_windows() { xdotool search --onlyvisible --name '^KESTRIN$' 2>/dev/null | wc -l; }

start_program
login
main="$(window '^KESTRIN$')"
# Another client's window over the whole screen, with the keyboard.
xlogo -geometry 1024x768+0+0 -title kestrin-cover >/dev/null 2>&1 &
cover_pid=$!
cover="$(window '^kestrin-cover$')"
xdotool windowraise "$cover"
focus "$cover"
check "before: the cover has the keyboard" [ "$(xdotool getwindowfocus)" = "$cover" ]
check "before: the cover lies over the program" above "$cover" "$main"
shot second-start-before

# The second start.
rc=0
timeout 30 "$bin/KESTRIN" >"$work/second.log" 2>&1 || rc=$?
check "the second start ends with exit code 0" [ "$rc" -eq 0 ]
check "the second start says nothing" [ ! -s "$work/second.log" ]
sleep 0.5
check "no second program window" [ "$(visible_program_windows)" -eq 1 ]
check "the first copy's window has the keyboard" [ "$(xdotool getwindowfocus)" = "$main" ]
check "the first copy's window lies over the cover" above "$main" "$cover"
check "the first copy still runs" kill -0 "$app"
shot second-start-after
finish second_start
