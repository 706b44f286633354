#!/usr/bin/env bash
# A test interrupted by a crash and continued, driven from outside on a real X server (Xvfb)
# with standard X tools: the test leader's login, a new person, items 1 to 99 answered on
# screen, then the program killed (SIGKILL) with the window at item 100. At the next start
# and the login KESTRIN offers to continue; "Ja" opens the run at item 100, items 100 to
# 175 are answered, and the stored answers must equal those typed before and after the
# crash, with a response time for each.
#   crash_resume.sh BUILD_DIR [SCREENSHOT_DIR]
# Screenshots of the run before the crash, of the offer and of the continued run are
# written to SCREENSHOT_DIR when it is given. Prints "crash_resume: N passed, M failed" and
# exits non-zero on a failure.
set -euo pipefail
bin="$(cd "$1" && pwd)/bin"
shots="${2:-}"
. "$(dirname "$0")/xdrive.sh"
recovery="$XDG_DATA_HOME/KESTRIN/afbrudt-test.kestrin"

start_program
login
begin_onscreen_run "Afbrudt Testperson"
answer_items 1 99
shot before-crash
kill_program

check "a recovery file after the crash" [ -f "$recovery" ]
check "the recovery file is the user's own" [ "$(stat -c %a "$recovery")" = 600 ]
check "nothing stored before the run is complete" [ "$(db 'SELECT COUNT(*) FROM PERSONALDATA')" = 0 ]
times_kept() { sed -n 's/^times=//p' "$recovery" | tr ',' '\n' | grep -c .; }
check "the recovery file keeps the times of items 1 to 99" [ "$(times_kept)" = 99 ]

# The next start and the login; the offer is a box titled KESTRIN over the start screen.
start_program
login
for _ in $(seq 200); do
  [ "$(xdotool search --onlyvisible --name '^KESTRIN$' | wc -l)" -ge 2 ] && break
  sleep 0.1
done
offer="$(window '^KESTRIN$')" # the newest: the box over the main window
shot offer "$offer"
focus "$offer"; sleep 0.3
keys alt+j # "Ja": continue where the run stopped
sleep 1
run="$(window '^KESTRIN$')" # the newest of that title: the test-run window, at item 100
focus "$run"; sleep 0.5
shot continued-at-100
answer_items 100 175
complete_run
keys Escape; sleep 1 # leave the result page

check "the answers typed before and after the crash" [ "$(db 'SELECT ANSWERS FROM PASECDATA')" = "$(typed_answers)" ]
check "the answer row complete" [ "$(db 'SELECT QUESTIONNUMBER, MODE FROM PASECDATA')" = "175|9" ]
check "one person stored" [ "$(db 'SELECT NAME FROM PERSONALDATA')" = "Afbrudt Testperson" ]
check "the response times of the items before and after the crash" [ "$(db 'SELECT COUNT(*), SUM(ITEM < 100) FROM RESPONSETIMES')" = "175|99" ]
check "the recovery file gone after completion" [ ! -e "$recovery" ]
check "the program still runs" kill -0 "$app"
finish crash_resume
