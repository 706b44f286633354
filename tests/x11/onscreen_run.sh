#!/usr/bin/env bash
# A whole test taken on screen, driven from outside on a real X server (Xvfb) with xdotool:
# the test leader's login, a new person, the instructions and the example, 175 items
# answered by keys, completion, the finish page and its login, the result page left. Then
# the stored answers are compared with what was typed.
#
#   tests/x11/onscreen_run.sh <build folder>
#
# Needs Xvfb, xdotool and sqlite3 (scripts/install-deps.sh installs them). Everything lives
# in a temporary folder; the X server and the program are stopped on every path.
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  cat "$work/program.log" >&2 2>/dev/null || true
  exit 1
}

# A demo installation of its own: database, workgroup file, settings, one test leader.
# A runtime folder of its own, so that a copy running elsewhere does not stop this one, and
# a data folder of its own, so that no interrupted run of another start is offered.
export XDG_CONFIG_DIRS="$work/etc" XDG_CONFIG_HOME="$work/user" XDG_RUNTIME_DIR="$work/run"
export XDG_DATA_HOME="$work/data"
mkdir -p "$work/etc" "$work/user"
mkdir -m 700 "$work/run"
cd "$work"
"$build/bin/kestrin-admin" init >/dev/null
printf 'demo123\n' | "$build/bin/kestrin-admin" add-user demo >/dev/null

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

export QT_QPA_PLATFORM=xcb
"$build/bin/KESTRIN" >"$work/program.log" 2>&1 &
app_pid=$!

# Waits for a window by its exact title and gives it the keyboard focus.
focus() {
  local id=""
  for _ in $(seq 100); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)"
    [ -n "$id" ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window \"$1\""
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  sleep 0.2
  echo "$id"
}
keys() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 40 "$1"; }

login() {
  focus "KESTRIN  Adgangskode-kontrol" >/dev/null
  type_text demo; keys Tab; type_text demo123; keys Return
  sleep 1.5 # the password hash takes its time
}

login
main="$(focus KESTRIN)"
keys alt+n
sleep 0.5
type_text "X-test"; keys Tab; type_text 44; keys Tab; type_text K; keys Tab
type_text "Klinik"; keys Tab Tab; type_text "Leder"; keys Tab; keys Return
sleep 0.5
form="$(focus "KESTRIN Scoringsform")"
xdotool mousemove --window "$form" 50 50 click 1
keys Return
sleep 0.5

# The test-run window: the instructions, the example answered, the items.
run="$(xdotool search --onlyvisible --name '^KESTRIN$' | grep -v "^$main\$" | tail -1)"
[ -n "$run" ] || fail "no test-run window"
xdotool windowfocus "$run"
sleep 0.3
keys Return        # to the example
keys 1             # the example: "Rigtigt"
sleep 0.6
keys Return        # to item 1
sleep 0.5
expected="9"
for item in $(seq 1 175); do
  if [ $((item % 3)) -eq 0 ]; then key=1; else key=2; fi
  expected="$expected$key"
  xdotool key "$key"
  # Past the pause and the redraw: keys before the redraw would answer the same item.
  sleep 0.45
done
keys Return        # message 699: OK
sleep 1
focus KESTRIN >/dev/null || true
xdotool windowfocus "$run" 2>/dev/null || true
keys Return        # the finish page's "Fortsæt >>"
login
xdotool windowfocus "$run" 2>/dev/null || true
keys Escape        # leave the result page with the result
sleep 1

stored="$(sqlite3 "$work/KESTRIN.mdb" "SELECT ANSWERS || ' ' || QUESTIONNUMBER || ' ' || MODE FROM PASECDATA")"
name="$(sqlite3 "$work/KESTRIN.mdb" "SELECT NAME FROM PERSONALDATA")"
[ "$name" = "X-test" ] || fail "stored person \"$name\""
[ "$stored" = "$expected 175 9" ] || fail "stored \"$stored\", typed \"$expected 175 9\""
echo "1 passed, 0 failed: a whole run on an X server stored the 175 typed answers"
