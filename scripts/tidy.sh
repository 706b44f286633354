#!/usr/bin/env bash
# clang-tidy with the project's .clang-tidy over every C++ source (--all), or over the sources
# changed since BASE together with the sources that include a changed header. BASE defaults to
# where HEAD left main (git merge-base HEAD main), so a branch is checked for what it changes.
# Needs a built build folder (./build or $KESTRIN_BUILD_DIR): its compile commands and the
# headers the build generates. Runs as many clang-tidy at once as CMAKE_BUILD_PARALLEL_LEVEL
# says, or one per processor. Exits 1 on any finding, on any source clang-tidy cannot read,
# and when clang-tidy is missing.
#   scripts/tidy.sh [--all | BASE]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
cd "$here"

# KESTRIN_CLANG_TIDY names another clang-tidy (a version of its own, say).
tidy="${KESTRIN_CLANG_TIDY:-clang-tidy}"
command -v "$tidy" >/dev/null || { echo "tidy: $tidy is not installed (scripts/install-deps.sh)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] ||
  { echo "tidy: $build/compile_commands.json is missing: build first (scripts/build.sh)" >&2; exit 1; }

# Every source the build compiles, tests and benchmarks included; the fuzz targets have a
# build of their own (the preset fuzz).
dirs=(util db scoring testlib program admin tests bench)
sources=("${dirs[@]/%//*.cpp}")
if [ "${1:-}" = "--all" ]; then
  mapfile -t files < <(git ls-files -- "${sources[@]}" ':!tests/fuzz')
else
  base="${1:-$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD~1)}"
  mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- "${dirs[@]/%//*.cpp}" "${dirs[@]/%//*.h}" ':!tests/fuzz')
  files=()
  for f in "${changed[@]}"; do
    if [[ "$f" == *.cpp ]]; then
      files+=("$f")
    else
      # A changed header is checked through every source that includes it by name.
      mapfile -t users < <(git grep -l -F "$(basename "$f")\"" -- "${sources[@]}" ':!tests/fuzz' || true)
      files+=("${users[@]}")
    fi
  done
  mapfile -t files < <(printf '%s\n' "${files[@]}" | sed '/^$/d' | sort -u)
fi
[ ${#files[@]} -eq 0 ] && { echo "tidy: no source to check"; exit 0; }

# One output file per source, so that parallel runs never mix their lines.
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# clang-tidy's exit code goes beside each output: a source it could not read at all is
# named below.
printf '%s\n' "${files[@]}" | xargs -P "$jobs" -I{} sh -c \
  'log="$4/$(printf %s "$3" | tr / %)"; "$1" -p "$2" --quiet "$3" >"$log.log" 2>&1; echo $? >"$log.rc"' \
  sh "$tidy" "$build" {} "$out"

# A header's finding is reported once, however many sources include it; paths are the
# repository's own.
findings="$(cat "$out"/*.log | sed "s|^$here/||" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error): ' | sort -u || true)"

# Findings being mended are listed in scripts/tidy-known.txt (path, check, and the name the
# finding quotes, if it quotes one): they are shown but do not fail, and a line no finding
# matches is named so that it can go.
known=()
[ -f scripts/tidy-known.txt ] && mapfile -t known < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' scripts/tidy-known.txt)
new="$findings"
for k in "${known[@]}"; do
  read -r kpath kcheck kname <<<"$k"
  quoted=""
  [ -n "$kname" ] && quoted="'$kname'"
  match="$(printf '%s\n' "$new" | awk -v p="$kpath:" -v c="[$kcheck]" -v n="$quoted" \
    'index($0, p) == 1 && index($0, c) && (n == "" || index($0, n))')"
  if [ -n "$match" ]; then
    printf '%s\n' "$match" | sed 's/^/tidy: known, being mended: /'
    new="$(printf '%s\n' "$new" | grep -v -x -F "$match" || true)"
  elif [ "${1:-}" = "--all" ]; then
    echo "tidy: scripts/tidy-known.txt: no finding left for '$k'; the line can go"
  fi
done

# A source clang-tidy ended on with an error and without a finding to show for it (a
# compile command missing, a crash): its output is shown and the check fails.
unread=()
for rc in "$out"/*.rc; do
  log="${rc%.rc}.log"
  if [ "$(cat "$rc")" != 0 ] && ! grep -q -E '^[^ ]+:[0-9]+:[0-9]+: error: ' "$log"; then
    unread+=("$(basename "${rc%.rc}" | tr % /)")
    tail -n 5 "$log"
  fi
done

if [ -n "$new" ] || [ ${#unread[@]} -ne 0 ]; then
  [ -n "$new" ] && printf '%s\n' "$new"
  [ ${#unread[@]} -ne 0 ] && echo "tidy: clang-tidy could not check ${unread[*]}"
  echo "tidy: $(printf '%s' "$new" | grep -c . || true) finding(s) in ${#files[@]} file(s)" \
       "(clang-tidy -p $build FILE shows each with its notes)"
  exit 1
fi
echo "tidy: ${#files[@]} file(s) clean"
