#!/usr/bin/env bash
# The build and test scripts run with as many jobs as the environment asks for: a copy of
# scripts/ runs against stand-in cmake, ctest and nproc commands that write down their
# arguments, and each case compares the job counts passed on with the expected ones.
#   scripts_test.sh SOURCE_DIR
set -euo pipefail
src="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts" "$work/stand-in" "$work/tree/build/bin" "$work/demo"
cp "$src"/scripts/{build.sh,test.sh,run-demo.sh} "$work/tree/scripts/"
# Installing packages is not what is checked here.
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/install-deps.sh"
# The demo installation exists already, so the script starts no tool and, without a
# display, ends after building.
touch "$work/demo/KESTRIN.mdb"
for c in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$c" "$work" >"$work/stand-in/$c"
done
printf '#!/bin/sh\necho 7\n' >"$work/stand-in/nproc"
chmod +x "$work"/stand-in/* "$work"/tree/scripts/*.sh

# The job count after -j in the call of the given command that holds the given word.
jobs_of() {
  local call
  call="$(grep -E "^$1 .*$2" "$work/calls" | tail -n 1)" || return 0
  sed -nE 's/.* -j ([^ ]*).*/\1/p' <<<"$call"
}

# script | CMAKE_BUILD_PARALLEL_LEVEL | CTEST_PARALLEL_LEVEL | build jobs | test jobs ("-": no tests run)
cases=(
  "build.sh    unset unset 7 -"
  "build.sh    3     unset 3 -"
  "build.sh    ''    unset 7 -"
  "build.sh    unset 5     7 -"
  "run-demo.sh unset unset 7 -"
  "run-demo.sh 2     unset 2 -"
  "test.sh     unset unset 7 7"
  "test.sh     4     unset 4 7"
  "test.sh     unset 2     7 2"
  "test.sh     1     6     1 6"
  "test.sh     ''    ''    7 7"
)
for c in "${cases[@]}"; do
  read -r script build_level test_level want_build want_test <<<"$c"
  : >"$work/calls"
  env_args=(-u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL -u DISPLAY -u WAYLAND_DISPLAY
            -u QT_QPA_PLATFORM PATH="$work/stand-in:$PATH" KESTRIN_DEMO_DIR="$work/demo"
            KESTRIN_BUILD_DIR="$work/tree/build")
  [ "$build_level" = unset ] || env_args+=(CMAKE_BUILD_PARALLEL_LEVEL="${build_level//\'/}")
  [ "$test_level" = unset ] || env_args+=(CTEST_PARALLEL_LEVEL="${test_level//\'/}")
  env "${env_args[@]}" "$work/tree/scripts/$script" >"$work/out" 2>&1 || { cat "$work/out"; fail "$c: the script failed"; }
  got_build="$(jobs_of cmake --build)"
  [ "$got_build" = "$want_build" ] || fail "$c: build jobs '$got_build'"
  if [ "$want_test" = - ]; then
    ! grep -q '^ctest' "$work/calls" || fail "$c: ran ctest"
  else
    got_test="$(jobs_of ctest '')"
    [ "$got_test" = "$want_test" ] || fail "$c: test jobs '$got_test'"
  fi
done
echo "scripts: ${#cases[@]} cases"
