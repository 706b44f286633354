#!/usr/bin/env bash
# Configures and builds KESTRIN into ./build (or $KESTRIN_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
