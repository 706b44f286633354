#!/usr/bin/env bash
# scripts/tidy.sh fails on every finding and on every source clang-tidy cannot read, never
# when clang-tidy itself is missing, and lets only the findings listed as being mended pass.
# It runs in a small repository of its own against a stand-in clang-tidy that writes down the
# sources it is given and reports what each case asks for.
#   tidy_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

repo="$work/repo"
mkdir -p "$repo/scripts" "$repo/util" "$repo/db" "$repo/tests/fuzz" "$repo/build"
cp "$src/scripts/tidy.sh" "$repo/scripts/"
printf 'int a();\n' >"$repo/util/a.cpp"
printf '#include "shared.h"\n' >"$repo/util/b.cpp"
printf '#include "shared.h"\n' >"$repo/db/c.cpp"
printf 'inline int shared() { return 1; }\n' >"$repo/util/shared.h"
printf 'int fuzz();\n' >"$repo/tests/fuzz/fuzz.cpp"
: >"$repo/build/compile_commands.json"
git -C "$repo" init -q -b main
git -C "$repo" -c user.name=t -c user.email=t@t add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -m base

# The stand-in: for each source it is given, the lines of $work/say/<name> (with REPO for the
# repository's absolute path, as clang-tidy names files) and the exit code in $work/code/<name>.
mkdir -p "$work/bin" "$work/say" "$work/code"
cat >"$work/bin/clang-tidy" <<EOF
#!/bin/sh
for a in "\$@"; do last="\$a"; done
echo "\$last" >>"$work/calls"
name="\$(basename "\$last")"
[ -f "$work/say/\$name" ] && sed "s|REPO|$repo|g" "$work/say/\$name"
[ -f "$work/code/\$name" ] && exit "\$(cat "$work/code/\$name")"
exit 0
EOF
chmod +x "$work/bin/clang-tidy"

reset() { rm -f "$work"/say/* "$work"/code/* "$work/calls" "$repo/scripts/tidy-known.txt"; }
# Runs tidy.sh with the given arguments; "$work/out" holds what it printed, "$rc" its exit code.
run() {
  rc=0
  (cd "$repo" && env -u CMAKE_BUILD_PARALLEL_LEVEL PATH="$work/bin:$PATH" ${TIDY:+KESTRIN_CLANG_TIDY="$TIDY"} \
    ./scripts/tidy.sh "$@") >"$work/out" 2>&1 || rc=$?
}
expect() { # expect CASE RC [TEXT...]: the exit code, and each text among the lines printed
  local name="$1" want="$2"; shift 2
  [ "$rc" = "$want" ] || { cat "$work/out"; fail "$name: exit code $rc, not $want"; }
  for t in "$@"; do grep -q -F -- "$t" "$work/out" || { cat "$work/out"; fail "$name: no '$t'"; }; done
}
calls() { sort "$work/calls" | tr '\n' ' '; }

finding="REPO/util/a.cpp:1:1: warning: function 'a' has cognitive complexity of 30 (threshold 25) [readability-function-cognitive-complexity]"
header="REPO/util/shared.h:1:8: warning: an integer of no use [bugprone-example]"

reset
run --all
expect "clean tree" 0 "tidy: 3 file(s) clean"
[ "$(calls)" = "db/c.cpp util/a.cpp util/b.cpp " ] || fail "clean tree: checked $(calls)"

reset
echo "$finding" >"$work/say/a.cpp"
run --all
expect "a finding" 1 "util/a.cpp:1:1: warning: function 'a'" "tidy: 1 finding(s)"

reset
echo "$header" >"$work/say/b.cpp"
echo "$header" >"$work/say/c.cpp"
run --all
expect "a header's finding through two sources" 1 "tidy: 1 finding(s)"

reset
printf '%s\n' "REPO/db/c.cpp:1:10: error: 'shared.h' file not found [clang-diagnostic-error]" >"$work/say/c.cpp"
echo 1 >"$work/code/c.cpp"
run --all
expect "a source that does not compile" 1 "db/c.cpp:1:10: error:"

reset
echo "Error while processing REPO/db/c.cpp." >"$work/say/c.cpp"
echo 1 >"$work/code/c.cpp"
run --all
expect "clang-tidy ends with an error and no finding" 1 "Error while processing" "could not check db/c.cpp"

# A known error lets its source pass; clang-tidy's exit code for it does not fail the check.
reset
printf '%s\n' "REPO/db/c.cpp:1:10: error: 'shared.h' file not found [clang-diagnostic-error]" >"$work/say/c.cpp"
echo 1 >"$work/code/c.cpp"
echo "db/c.cpp clang-diagnostic-error shared.h" >"$repo/scripts/tidy-known.txt"
run --all
expect "a known error" 0 "known, being mended: db/c.cpp:1:10: error:"

reset
echo "$finding" >"$work/say/a.cpp"
printf '# being split\nutil/a.cpp readability-function-cognitive-complexity a\nutil/gone.cpp bugprone-example g\n' \
  >"$repo/scripts/tidy-known.txt"
run --all
expect "a known finding" 0 "known, being mended: util/a.cpp:1:1" "'util/gone.cpp bugprone-example g'; the line can go"

reset
echo "$finding" >"$work/say/a.cpp"
echo "util/a.cpp bugprone-example a" >"$repo/scripts/tidy-known.txt"
run --all
expect "a known name under another check" 1 "tidy: 1 finding(s)"

# A line without a name lets every finding of its check in its file pass, and only there.
reset
echo "$header" >"$work/say/b.cpp"
echo "REPO/db/c.cpp:1:1: warning: an integer of no use [bugprone-example]" >"$work/say/c.cpp"
echo "util/shared.h bugprone-example" >"$repo/scripts/tidy-known.txt"
run --all
expect "a known check in one file" 1 "known, being mended: util/shared.h:1:8" "db/c.cpp:1:1: warning" "tidy: 1 finding(s)"

reset
TIDY="$work/no-such-clang-tidy" run --all
expect "clang-tidy missing" 1 "is not installed"

reset
mv "$repo/build/compile_commands.json" "$work/"
run --all
expect "no compile commands" 1 "compile_commands.json is missing"
mv "$work/compile_commands.json" "$repo/build/"

# Changed since a base: a changed source, and the sources that include a changed header.
reset
echo 'inline int shared() { return 2; }' >"$repo/util/shared.h"
run main
expect "a changed header" 0 "tidy: 2 file(s) clean"
[ "$(calls)" = "db/c.cpp util/b.cpp " ] || fail "a changed header: checked $(calls)"
git -C "$repo" checkout -q -- util/shared.h

reset
git -C "$repo" checkout -q -b topic
echo 'int a2();' >>"$repo/util/a.cpp"
git -C "$repo" -c user.name=t -c user.email=t@t commit -q -am topic
echo 'int fuzz2();' >>"$repo/tests/fuzz/fuzz.cpp"
run
expect "a branch checked against where it left main" 0 "tidy: 1 file(s) clean"
[ "$(calls)" = "util/a.cpp " ] || fail "a branch: checked $(calls)"

reset
git -C "$repo" checkout -q -- tests/fuzz/fuzz.cpp
git -C "$repo" checkout -q main
run main
expect "nothing changed" 0 "tidy: no source to check"
echo "tidy: all cases"
