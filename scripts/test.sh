#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test through ctest.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
cd "$build"
# A test registered without a timeout of its own still fails after ten minutes.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 600 "$@"
