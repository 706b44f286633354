#!/usr/bin/env bash
# clang-format over every C++ source of the project, changing nothing: exits 1 and names the
# files whose layout differs from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${files[@]}"
echo "format: ${#files[@]} file(s) as .clang-format lays them out"
