# Driving KESTRIN from outside on a real X server (Xvfb) with standard X tools, as a test
# leader and a test person would. Sourced by the scripts beside it after
# `set -euo pipefail`, with $bin the build's bin folder and $shots an optional folder for
# screenshots.
#
# Sets up, in a temporary folder $work: an X server on a display of its own, a demo
# installation (database, workgroup file, settings, test leader demo/demo123), and a home,
# runtime and data folder of its own, so that a copy running elsewhere does not stop this
# one and no interrupted run of another start is offered. No printer but the PDF file. The
# program and the X server are stopped on every path.
work="$(mktemp -d /tmp/kestrin-xdrive.XXXXXX)"
xvfb=""; app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0; failed=0
check() { # check DESCRIPTION COMMAND...
  if "${@:2}"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1" >&2; fi
}
# Prints "NAME: N passed, M failed" and fails when anything failed.
finish() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
export HOME="$work" XDG_CONFIG_DIRS="$work/etc" XDG_CONFIG_HOME="$work/home"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
export CUPS_SERVER="$work/no-cups.sock"
mkdir -p "$work/etc"
mkdir -m 700 "$work/run"
cd "$work"
"$bin/kestrin-admin" init >/dev/null
printf 'demo123\n' | "$bin/kestrin-admin" add-user demo >/dev/null

start_program() {
  "$bin/KESTRIN" >>"$work/kestrin.log" 2>&1 &
  app=$!
}
# Kills the program as a crash or a power cut would.
kill_program() {
  kill -KILL "$app"
  wait "$app" 2>/dev/null || true
  app=""
}

shot() { # shot NAME [WINDOW]: the screen, or one window, as NAME.png in $shots
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  if [ -n "${2:-}" ]; then xwd -id "$2" -silent; else xwd -root -silent; fi |
    xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
}
# The newest visible window whose title matches, waited for (at most 60 s: a loaded machine
# can take that long to start the program and show its first dialog).
window() {
  local w
  w="$(timeout 60 xdotool search --sync --onlyvisible --name "$1" | sort -n | tail -1)" || true
  if [ -z "$w" ]; then
    echo "no window \"$1\"; open windows:" >&2
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r o; do
      echo "  $(xdotool getwindowname "$o")" >&2
    done
    if [ -n "$app" ] && kill -0 "$app" 2>/dev/null; then echo "the program is running" >&2
    else echo "the program is not running" >&2; fi
    echo "its output:" >&2; tail -20 "$work/kestrin.log" >&2 2>/dev/null || true
    shots="${shots:-$work}" shot failure
    return 1
  fi
  echo "$w"
}
focus() { xdotool windowfocus --sync "$1"; }
# Waits for the window and gives it the keyboard (no window manager does it here).
dialog() { local w; w="$(window "$1")"; sleep 0.3; focus "$w"; sleep 0.3; }
# Clicks at a point of a window.
clickin() { # clickin WINDOW X Y
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}
keys() { xdotool key --delay 60 "$@"; }
typed() { xdotool type --delay 25 "$1"; }
# Waits until no window of the title is visible any more (at most 20 s).
gone() { for _ in $(seq 200); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
login() {
  local w; w="$(window 'Adgangskode-kontrol')"
  focus "$w"; typed demo; keys Tab; typed demo123; keys Return
  gone 'Adgangskode-kontrol'
}
# Waits until the newest "KESTRIN" window is another than $1 (a box or dialog over it)
# or, with "back", until it is $1 again.
newer_than() { for _ in $(seq 300); do [ "$(window '^KESTRIN$')" != "$1" ] && return 0; sleep 0.1; done; return 1; }
back_to() { for _ in $(seq 300); do [ "$(window '^KESTRIN$')" = "$1" ] && return 0; sleep 0.1; done; return 1; }

# The key for an item: 1 ("Rigtigt") for every third item, else 2.
item_key() { if [ $(($1 % 3)) -eq 0 ]; then echo 1; else echo 2; fi; }
# When each key that shows or answers an item was sent: "ITEM BEFORE AFTER" per line in
# $work/keytimes, milliseconds of the system clock just before xdotool started and just after
# it returned. Item 0 is the key that shows item 1.
keytimes="$work/keytimes"
now_ms() { date +%s%3N; }
timed_key() { # timed_key ITEM KEY
  local before after
  before="$(now_ms)"; xdotool key "$2"; after="$(now_ms)"
  echo "$1 $before $after" >>"$keytimes"
}
# Answers items FIRST to LAST by keys in the focused test-run window.
answer_items() {
  local i
  for i in $(seq "$1" "$2"); do
    timed_key "$i" "$(item_key "$i")"
    sleep 0.45 # past the pause and the redraw, or the key would answer the same item again
  done
}
# The stored answer string of a run typed with item_key: the example '9', then the items.
typed_answers() { local i; printf 9; for i in $(seq 175); do printf %s "$(item_key "$i")"; done; }

# From the start screen: "Ny test", a person registered with the test date 03-02-2025,
# "on screen" chosen, the instructions and the example answered. Leaves $run, the test-run
# window, at item 1.
begin_onscreen_run() { # begin_onscreen_run NAME
  local main form X Y WIDTH HEIGHT SCREEN WINDOW
  main="$(window '^KESTRIN$')"
  focus "$main"
  keys alt+n
  sleep 1
  # Name, age, sex, place, inpatient status, leader, remarks, date.
  typed "$1"; keys Tab
  typed 42; keys Tab
  typed k; keys Tab
  typed "Klinik Nord"; keys Tab Tab
  typed "Leder Ledersen"; keys Tab
  typed "Gennem hele vejen"; keys Tab
  keys ctrl+a; typed 03022025
  keys alt+f
  form="$(window 'Scoringsform')"
  eval "$(xdotool getwindowgeometry --shell "$form")"
  xdotool mousemove $((X + 60)) $((Y + 50)) click 1
  keys Return
  gone 'Scoringsform'
  sleep 1
  run="$(window '^KESTRIN$')" # the newest window of that title: the test-run window
  keys Return; sleep 0.5
  keys 1; sleep 0.6
  timed_key 0 Return; sleep 0.8
}
# After item 175: the completion confirmed, then the finish page left through the
# leader's login. Leaves the result page of $run.
complete_run() {
  newer_than "$run" || true
  dialog '^KESTRIN$'; keys Return
  back_to "$run" || true
  sleep 1; focus "$run"; keys Return
  login
  sleep 1.5
}

db() { sqlite3 "$work/KESTRIN.mdb" "$1"; }
