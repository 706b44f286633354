#!/usr/bin/env bash
# The whole path of one test driven from outside, on a real X server (Xvfb) with standard X
# tools, as a test leader and a test person would go it: log in, register a person, answer
# the 175 items on screen, log in on the finish page, look through the result page (section
# list, scrolling), print the report to a PDF file, correct the particulars, and go back to
# the register. What the path leaves is then checked: the stored answers and particulars, and
# the printed pages read back.
#   wholepath.sh BUILD_DIR [SCREENSHOT_DIR]
# Screenshots of the result page (sections 1, 4 and 9) are written to SCREENSHOT_DIR when it
# is given. Prints "wholepath: N passed, M failed" and exits non-zero on a failure.
set -euo pipefail
bin="$(cd "$1" && pwd)/bin"
shots="${2:-}"
work="$(mktemp -d /tmp/kestrin-wholepath.XXXXXX)"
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
finish() {
  echo "wholepath: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

# An X server on a display of its own.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export QT_QPA_PLATFORM=xcb
# A demo installation of its own; no printer but the PDF file.
export HOME="$work" XDG_CONFIG_DIRS="$work/etc" XDG_CONFIG_HOME="$work/home"
export CUPS_SERVER="$work/no-cups.sock"
mkdir -p "$work/etc"
cd "$work"
"$bin/kestrin-admin" init >/dev/null
printf 'demo123\n' | "$bin/kestrin-admin" add-user demo >/dev/null

"$bin/KESTRIN" >"$work/kestrin.log" 2>&1 &
app=$!

# The visible window whose title matches, waited for (at most 20 s).
window() {
  local w
  w="$(timeout 20 xdotool search --sync --onlyvisible --name "$1" | sort -n | tail -1)" || true
  if [ -z "$w" ]; then
    echo "no window \"$1\"; open windows:" >&2
    xdotool search --onlyvisible --name '.' 2>/dev/null | while read -r o; do
      echo "  $o $(xdotool getwindowname "$o")" >&2; done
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
shot() {
  [ -n "$shots" ] || return 0
  mkdir -p "$shots"
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png"
}
# Waits until no window of the title is visible any more (at most 20 s).
gone() { for _ in $(seq 200); do xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0; sleep 0.1; done; return 1; }
login() {
  local w; w="$(window 'Adgangskode-kontrol')"
  focus "$w"; typed demo; keys Tab; typed demo123; keys Return
  gone 'Adgangskode-kontrol'
}

# 1. The program's login, then "Ny test".
login
main="$(window '^KESTRIN$')"
focus "$main"
keys alt+n
sleep 1
# 2. The registration: name, age, sex, place, inpatient status, leader, remarks, date.
typed "Xvfb Testperson"; keys Tab
typed 42; keys Tab
typed k; keys Tab
typed "Klinik Nord"; keys Tab Tab
typed "Leder Ledersen"; keys Tab
typed "Gennem hele vejen"; keys Tab
keys ctrl+a; typed 03022025
keys alt+f
# 3. On screen.
form="$(window 'Scoringsform')"
eval "$(xdotool getwindowgeometry --shell "$form")"
xdotool mousemove $((X + 60)) $((Y + 50)) click 1
keys Return
gone 'Scoringsform'
sleep 1
# 4. Instructions, the example, and the items: 1 for every third item, else 2.
run="$(window '^KESTRIN$')" # the newest window of that title: the test-run window
keys Return; sleep 0.5
keys 1; sleep 0.6
keys Return; sleep 0.8
for i in $(seq 175); do
  if [ $((i % 3)) -eq 0 ]; then xdotool key 1; else xdotool key 2; fi
  sleep 0.45
done
# The confirmation after the last item (OK): a message box newer than the run window.
for _ in $(seq 300); do [ "$(window '^KESTRIN$')" != "$run" ] && break; sleep 0.1; done
dialog '^KESTRIN$'; keys Return
# The finish page, then the leader's login.
for _ in $(seq 300); do [ "$(window '^KESTRIN$')" = "$run" ] && break; sleep 0.1; done
sleep 1; focus "$run"; keys Return
login
sleep 1.5
# 5. The result page: section 1, scrolled to its end and back; sections 4 and 9.
shot result-section1
xdotool mousemove 500 400 click 1
keys End; sleep 0.3; shot result-section1-end
keys Home Next Prior
xdotool mousemove 280 112 click 1; sleep 0.5; keys Escape
keys Down Down Down; sleep 0.5; shot result-section4
keys Down Down Down Down Down; sleep 0.5
xdotool mousemove 500 400 click 1
keys End; sleep 0.5; shot result-section9
# 6. Printing: all sections ticked, OK, the PDF file proposed by the print dialog.
keys alt+u; dialog 'Rapporter'
selection="$(window 'Rapporter')"
clickin "$selection" 90 258 # "Marker alle"
clickin "$selection" 60 325 # "OK"
dialog '^Udskriv$'
keys Return
for _ in $(seq 100); do [ -s "$work/KESTRIN.pdf" ] && break; sleep 0.2; done
sleep 1
dialog 'Rapporter'; keys Escape; gone 'Rapporter'
# 7. The particulars: a new name, stored at OK.
run="$(window '^KESTRIN$')" # the newest of that title: the test-run window
focus "$run"
keys alt+r
for _ in $(seq 100); do [ "$(window '^KESTRIN$')" != "$run" ] && break; sleep 0.1; done
dialog '^KESTRIN$' # now the particulars dialog
keys ctrl+a; typed "Xvfb Rettet"; keys Return
sleep 1; shot result-edited
# 8. Back to the register.
keys Escape; sleep 1.5; shot register

# What the path left behind.
db() { sqlite3 "$work/KESTRIN.mdb" "$1"; }
expected="9$(for i in $(seq 175); do if [ $((i % 3)) -eq 0 ]; then printf 1; else printf 2; fi; done)"
check "one person stored" [ "$(db 'SELECT COUNT(*) FROM PERSONALDATA')" = 1 ]
check "the answers as typed" [ "$(db 'SELECT ANSWERS FROM PASECDATA')" = "$expected" ]
check "the answer row complete" [ "$(db 'SELECT MODE FROM PASECDATA')" = 9 ]
check "the corrected name stored" [ "$(db 'SELECT NAME FROM PERSONALDATA')" = "Xvfb Rettet" ]
check "the registration's particulars" [ "$(db 'SELECT SEX, AGE, SZID FROM PERSONALDATA')" = "2|42|Klinik Nord" ]
check "the report printed" [ -s "$work/KESTRIN.pdf" ]
if [ -s "$work/KESTRIN.pdf" ]; then
  pages="$(pdfinfo "$work/KESTRIN.pdf" | awk '/^Pages:/ {print $2}')"
  check "the cover and the sections" [ "${pages:-0}" -ge 2 ]
  text="$(pdftotext -layout "$work/KESTRIN.pdf" -)"
  check "the first section page numbered" grep -q "Side 1" <<<"$text"
  check "the person on the pages" grep -q "Xvfb Testperson" <<<"$text"
fi
check "the register is shown again" xdotool search --onlyvisible --name '^KESTRIN$' >/dev/null
check "the program still runs" kill -0 "$app"
finish
