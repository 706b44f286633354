#!/usr/bin/env bash
# The long form of the kill test: the process that stores completed runs is killed 200 times
# per engine (the suite kills it 40 times), the PostgreSQL server under it is stopped hard
# 100 times (the suite stops it 10 times), and kestrin-admin is killed 100 times while it
# writes each of a report, an export and a backup (the suite kills it 6 times in each); the
# test's own timeout (tests/kill/CMakeLists.txt) leaves room for that.
# Usage: scripts/kill-test.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
export KESTRIN_KILL_ROUNDS="${KESTRIN_KILL_ROUNDS:-200}"
export KESTRIN_HALT_ROUNDS="${KESTRIN_HALT_ROUNDS:-100}"
export KESTRIN_WRITE_KILL_ROUNDS="${KESTRIN_WRITE_KILL_ROUNDS:-100}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -R '^kill_test$' --output-on-failure -V |
  grep -E "kills,|hard stops,|tests passed|tests failed|Failure"
