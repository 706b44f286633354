#!/usr/bin/env bash
# Configures and builds KESTRIN into ./build (or $KESTRIN_BUILD_DIR), with as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says, or one per processor when it is not set.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
