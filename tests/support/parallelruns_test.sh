#!/usr/bin/env bash
# Two ctest runs of one build folder at once: each starts a PostgreSQL server of its own, its
# test logs in to that server with the run's password while the other run's server runs,
# and each run's folder is gone after it. Usage: parallelruns_test.sh BUILD_DIR
set -uo pipefail
build="$1"
work="$(mktemp -d /tmp/kestrin-test-runs-XXXXXX)"
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
  ctest --test-dir "$build" -R '^pg_probe$' -V >"$work/run$run.log" 2>&1 &
  eval "pid$run=\$!"
done
failures=0
for run in 1 2; do
  eval "pid=\$pid$run"
  if ! wait "$pid"; then
    echo "FAIL: run $run failed:" >&2; tail -30 "$work/run$run.log" >&2; failures=$((failures + 1))
  fi
done
port1="$(sed -n 's/.*probe port \([0-9]*\) folder .*/\1/p' "$work/run1.log")"
port2="$(sed -n 's/.*probe port \([0-9]*\) folder .*/\1/p' "$work/run2.log")"
folder1="$(sed -n 's/.*probe port [0-9]* folder \(.*\)/\1/p' "$work/run1.log")"
folder2="$(sed -n 's/.*probe port [0-9]* folder \(.*\)/\1/p' "$work/run2.log")"
if [ -z "$port1" ] || [ -z "$port2" ] || [ "$port1" = "$port2" ] || [ "$folder1" = "$folder2" ]; then
  echo "FAIL: the runs used ports '$port1' and '$port2', folders '$folder1' and '$folder2'" >&2
  failures=$((failures + 1))
fi
for folder in "$folder1" "$folder2"; do
  if [ -n "$folder" ] && [ -e "$folder" ]; then echo "FAIL: $folder left after its run" >&2; failures=$((failures + 1)); fi
done
[ "$failures" -eq 0 ] || exit 1
echo "two runs at once on ports $port1 and $port2"
