#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over the sources changed since BASE (default: the
# commit before HEAD), or over every source with --all. Needs a configured build folder
# (./build or $KESTRIN_BUILD_DIR) for its compile commands. Exits 1 on any finding.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
cd "$here"
dirs=(util db scoring testlib program admin)
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files "${dirs[@]/%//*.cpp}")
else
  base="${1:-HEAD~1}"
  mapfile -t files < <(git diff --name-only --diff-filter=d "$base" -- "${dirs[@]/%//*.cpp}")
fi
[ ${#files[@]} -eq 0 ] && { echo "tidy: no source to check"; exit 0; }
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
out="$(printf '%s\n' "${files[@]}" | xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null || true)"
findings="$(printf '%s\n' "$out" | grep -E ': (warning|error):' || true)"
if [ -n "$findings" ]; then
  printf '%s\n' "$out"
  echo "tidy: $(printf '%s\n' "$findings" | wc -l) finding(s) in ${#files[@]} file(s)"
  exit 1
fi
echo "tidy: ${#files[@]} file(s) clean"
