#!/usr/bin/env bash
# The long form of the kill test: the process that stores completed runs is killed 200 times
# per engine (the suite kills it 40 times). Usage: scripts/kill-test.sh [BUILD_DIR]
set -euo pipefail
build="${1:-build}"
export KESTRIN_KILL_ROUNDS="${KESTRIN_KILL_ROUNDS:-200}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" -R '^kill_test$' --timeout 1200 --output-on-failure -V |
  grep -E "kills,|tests passed|tests failed|Failure"
