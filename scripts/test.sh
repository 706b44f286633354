#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through ctest: as many at once as
# CTEST_PARALLEL_LEVEL says, or one per processor when it is not set (the build itself
# follows CMAKE_BUILD_PARALLEL_LEVEL, see build.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$build"
# Every test is registered with a timeout of its own, which ctest's --timeout does not
# override; this only guards an entry added without one, which then fails after ten minutes.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$(nproc)}" --timeout 600 "$@"
