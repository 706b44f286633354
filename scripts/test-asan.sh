#!/usr/bin/env bash
# Builds with AddressSanitizer and UBSan (preset asan, into ./build-asan) and runs the whole
# suite under them; any report of either fails the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/install-deps.sh"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# On fewer than four processors the instrumented program can take longer than the X-server
# driver waits for its first window; there the X-server entries run in the plain suite only.
skip=()
if [ "$(nproc)" -lt 4 ] && [ -z "${KESTRIN_ASAN_X:-}" ]; then
  echo "test-asan: $(nproc) processors: the X-server entries are left to the plain suite (KESTRIN_ASAN_X=1 runs them)"
  skip=(-E '_xvfb$')
fi
QT_QPA_PLATFORM=offscreen ctest --preset asan -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 1200 "${skip[@]}" "$@"
