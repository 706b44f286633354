#!/usr/bin/env bash
# .ci/run runs its phases in order and fails when any of them fails, without a failed phase
# hiding the verdicts of the later ones; a failed build skips only what needs it. It runs in
# a copy of .ci/ against stand-in scripts that write down their calls and fail when asked.
#   ci_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$work/tree/.ci" "$work/tree/scripts"
cp "$src/.ci/run" "$work/tree/.ci/"
for s in install-deps.sh check-format.sh check-layers.py build.sh tidy.sh test.sh test-asan.sh; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\ncase " $FAIL " in *" %s "*) exit 1;; esac\n' \
    "${s%.*}" "$work" "${s%.*}" >"$work/tree/scripts/$s"
  chmod +x "$work/tree/scripts/$s"
done

# case | phases given | scripts that fail | exit code | scripts called, in order | summary lines
cases=(
  "all passes|||0|install-deps check-format check-layers build tidy --all test test-asan|asan    passed"
  "format fails||check-format|1|install-deps check-format check-layers build tidy --all test test-asan|format  FAILED"
  "tidy fails||tidy|1|install-deps check-format check-layers build tidy --all test test-asan|tidy    FAILED"
  "the suite fails||test|1|install-deps check-format check-layers build tidy --all test test-asan|test    FAILED"
  "the build fails||build|1|install-deps check-format check-layers build test-asan|tidy    skipped"
  "asan fails||test-asan|1|install-deps check-format check-layers build tidy --all test test-asan|asan    FAILED"
  "layers fail||check-layers|1|install-deps check-format check-layers build tidy --all test test-asan|layers  FAILED"
  "phases named|tidy format||0|tidy --all check-format|format  passed"
  "an unknown phase|lint||2||"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name phases failing want_rc want_calls want_line <<<"$c"
  : >"$work/calls"
  rc=0
  # shellcheck disable=SC2086
  FAIL="$failing" "$work/tree/.ci/run" $phases >"$work/out" 2>&1 || rc=$?
  [ "$rc" = "$want_rc" ] || { cat "$work/out"; fail "$name: exit code $rc, not $want_rc"; }
  got="$(sed 's/ $//' "$work/calls" | tr '\n' ' ' | sed 's/ $//')"
  [ "$got" = "$want_calls" ] || fail "$name: called '$got'"
  [ -z "$want_line" ] || grep -q -F "$want_line" "$work/out" || { cat "$work/out"; fail "$name: no '$want_line'"; }
done
echo "ci: ${#cases[@]} cases"
