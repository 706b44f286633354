#!/usr/bin/env bash
# The whole path of one test driven from outside, on a real X server (Xvfb) with standard X
# tools, as a test leader and a test person would go it: log in, register a person, answer
# the 175 items on screen, log in on the finish page, look through the result page (section
# list, scrolling), correct the particulars, print the report to a PDF file, and go back to
# the register. What the path leaves is then checked: the stored answers and particulars,
# the printed pages read back, and the rows of the audit trail.
#   wholepath.sh BUILD_DIR [SCREENSHOT_DIR]
# Screenshots of the result page (sections 1, 4, 9 and 10) are written to SCREENSHOT_DIR when it
# is given. Prints "wholepath: N passed, M failed" and exits non-zero on a failure.
set -euo pipefail
bin="$(cd "$1" && pwd)/bin"
shots="${2:-}"
src="$(cd "$(dirname "$0")/../.." && pwd)"
. "$(dirname "$0")/xdrive.sh"

# The user's documents folder, where the first report is proposed.
mkdir -p "$work/Documents"
start_program
# 1. The program's login, then "Ny test"; 2. the registration; 3. on screen.
login
begin_onscreen_run "Xvfb Testperson"
# 4. The items: 1 for every third item, else 2; the completion and the finish page.
answer_items 1 175
complete_run
# 5. The result page: section 1, scrolled to its end and back; sections 4, 9 and 10.
shot result-section1
xdotool mousemove 500 400 click 1
keys End; sleep 0.3; shot result-section1-end
keys Home Next Prior
xdotool mousemove 280 112 click 1; sleep 0.5; keys Escape
keys Down Down Down; sleep 0.5; shot result-section4
keys Down Down Down Down Down; sleep 0.5
xdotool mousemove 500 400 click 1
keys End; sleep 0.5; shot result-section9
xdotool mousemove 280 112 click 1; sleep 0.5; keys Escape
keys Down; sleep 0.5; shot result-section10
# 6. The particulars: a new name, stored at OK.
run="$(window '^KESTRIN$')" # the newest of that title: the test-run window
focus "$run"
keys alt+r
newer_than "$run" || true
dialog '^KESTRIN$' # now the particulars dialog
keys ctrl+a; typed "Xvfb Rettet"; keys Return
sleep 1; shot result-edited
back_to "$run" || true
focus "$run"
# 7. Printing: all sections ticked, OK, the PDF file proposed by the print dialog: named by
# the person's ID and the test date, in the documents folder.
id="$(db 'SELECT ID FROM PERSONALDATA')"
report="$work/Documents/KESTRIN-$id-03022025.pdf"
keys alt+u; dialog 'Rapporter'
selection="$(window 'Rapporter')"
clickin "$selection" 90 280 # "Marker alle"
clickin "$selection" 60 347 # "OK"
dialog '^Udskriv$'
keys Return
for _ in $(seq 100); do [ -s "$report" ] && break; sleep 0.2; done
sleep 1
dialog 'Rapporter'; keys Escape; gone 'Rapporter'
focus "$run"
# 8. Back to the register.
keys Escape; sleep 1.5; shot register

# What the path left behind.
check "one person stored" [ "$(db 'SELECT COUNT(*) FROM PERSONALDATA')" = 1 ]
check "the answers as typed" [ "$(db 'SELECT ANSWERS FROM PASECDATA')" = "$(typed_answers)" ]
check "the answer row complete" [ "$(db 'SELECT MODE FROM PASECDATA')" = 9 ]
check "the highest item reached" [ "$(db 'SELECT QUESTIONNUMBER FROM PASECDATA')" = 175 ]
# The response times: one per item, each as long as the keys allow. The key that answers an
# item starts the pause after an answer (none after the key that shows item 1); the item
# after it is shown when the pause is over and timed from then to the key that answers it.
# Its time thus lies between the shortest gap between the two keys (from the end of the
# first to the start of the second) and the longest (from the start of the first to the end
# of the second), each less the pause, whose timer, a coarse one, ends within 5% of its
# length; give or take 50 ms for the program's reaction to a key and its redraw.
pause="$(sed -n 's/^constexpr int kAnswerPauseMs = \([0-9]*\);.*/\1/p' \
  "$src/testlib/administration/questionnaire.h")"
check "the pause after an answer read from the program" [ -n "$pause" ]
times="$(db 'SELECT ITEM, MILLISECONDS FROM RESPONSETIMES ORDER BY ITEM')"
check "175 response times stored" [ "$(db 'SELECT COUNT(*) FROM RESPONSETIMES WHERE PERSONALDATA_ID = (SELECT ID FROM PERSONALDATA) AND TESTNUMBER = 1')" = 175 ]
outside="$(awk -F'[ |]' -v pause="${pause:-0}" 'NR == FNR { before[$1] = $2; after[$1] = $3; next }
  { p = $1 == 1 ? 0 : pause
    low = before[$1] - after[$1 - 1] - 1.05 * p - 50
    high = after[$1] - before[$1 - 1] - 0.95 * p + 50
    if (!($1 in after) || !(($1 - 1) in before) || $2 < low || $2 > high)
      print "item " $1 ": " $2 " ms, not within " low " to " high " ms" }' "$keytimes" - <<<"$times")"
check "each response time within what the times of its keys allow" [ -z "$outside" ]
[ -z "$outside" ] || echo "$outside" | head -20 >&2
check "the corrected name stored" [ "$(db 'SELECT NAME FROM PERSONALDATA')" = "Xvfb Rettet" ]
check "the registration's particulars" [ "$(db 'SELECT SEX, AGE, SZID FROM PERSONALDATA')" = "2|42|Klinik Nord" ]
check "the report printed" [ -s "$report" ]
if [ -s "$report" ]; then
  pages="$(pdfinfo "$report" | awk '/^Pages:/ {print $2}')"
  check "the cover and the sections" [ "${pages:-0}" -ge 2 ]
  text="$(pdftotext -layout "$report" -)"
  check "the first section page numbered" grep -q "Side 1" <<<"$text"
  check "the person on the pages, as corrected" grep -q "Xvfb Rettet" <<<"$text"
  check "the response times section printed" grep -q "Median svartid: [0-9]* ms (175 spørgsmål med tid)" <<<"$text"
fi
# The audit trail: the leader's login, then for the person the run stored on screen, the
# result opened, the name corrected and the report printed to its file, in that order; and
# the chain whole.
trail="$("$bin/kestrin-admin" audit --format tsv || true)"
colno() { # colno NAME: the number of the header's column NAME
  head -1 <<<"$trail" | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1
}
act="$(colno ACTION)"; person="$(colno PERSON_ID)"; user="$(colno USER)"
detail="$(colno DETAIL)"
rows="$(tail -n +2 <<<"$trail")"
first_login="$(awk -F'\t' -v a="$act" -v u="$user" '$a == "LOGIN" && $u == "demo" {print NR; exit}' <<<"$rows")"
first_store="$(awk -F'\t' -v a="$act" '$a == "RUN_STORED" {print NR; exit}' <<<"$rows")"
login_first() { [ -n "$first_login" ] && [ -n "$first_store" ] && [ "$first_login" -lt "$first_store" ]; }
check "the login recorded before the run" login_first
check "the person's rows in order" [ "$(awk -F'\t' -v a="$act" -v p="$person" -v id="$id" \
  '$p == id {printf "%s ", $a}' <<<"$rows")" = "RUN_STORED RESULT_OPENED PERSON_EDITED REPORT_PRINTED " ]
person_detail() { awk -F'\t' -v a="$act" -v p="$person" -v d="$detail" -v id="$id" -v want="$1" \
  '$p == id && $a == want {print $d}' <<<"$rows"; }
check "the run stored on screen" [ "$(person_detail RUN_STORED)" = "skærm" ]
check "the name named as edited" [ "$(person_detail PERSON_EDITED)" = "navn" ]
check "the sections and the file printed" [ "$(person_detail REPORT_PRINTED)" = \
  "afsnit 1, 2, 3, 4, 5, 6, 7, 8, 9, 10; fil $report" ]
verified() { "$bin/kestrin-admin" audit --verify >/dev/null; }
check "the audit chain whole" verified
check "the register is shown again" xdotool search --onlyvisible --name '^KESTRIN$' >/dev/null
check "the program still runs" kill -0 "$app"
finish wholepath
