#!/usr/bin/env bash
# Builds with AddressSanitizer and UBSan (preset asan, into ./build-asan) and runs the whole
# suite under them; any report of either fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
QT_QPA_PLATFORM=offscreen ctest --preset asan -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 1200 "$@"
