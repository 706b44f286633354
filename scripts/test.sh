#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$build"
# Every test is registered with a timeout of its own, which ctest's --timeout does not
# override; this only guards an entry added without one, which then fails after ten minutes.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
