#!/usr/bin/env bash
# Installs what is needed, builds, creates a demo installation if there is none, and starts
# KESTRIN on it. The demo installation is a folder of its own (default ~/kestrin-demo, or
# $KESTRIN_DEMO_DIR) holding the database, the workgroup file and the installation settings.
# Demo test leader: user name "demo", password "demo123".
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRIN_BUILD_DIR:-$here/build}"
demo="${KESTRIN_DEMO_DIR:-$HOME/kestrin-demo}"
demo_user="${KESTRIN_DEMO_USER:-demo}"
demo_password="${KESTRIN_DEMO_PASSWORD:-demo123}"

"$here/scripts/install-deps.sh"
# Only what the demo runs: the program (with its libraries) and the installation tool, with
# as many jobs as CMAKE_BUILD_PARALLEL_LEVEL says, or one per processor when it is not set.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRIN_WERROR=ON >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target KESTRIN kestrin-admin

# The installation settings of the demo live in the demo folder.
export XDG_CONFIG_DIRS="$demo/etc"
mkdir -p "$demo/etc"
cd "$demo"
if [ ! -f "$demo/KESTRIN.mdb" ]; then
  "$build/bin/kestrin-admin" init
  printf '%s\n' "$demo_password" | "$build/bin/kestrin-admin" add-user "$demo_user"
  echo "Demo installation ready in $demo (test leader \"$demo_user\", password \"$demo_password\")."
else
  echo "Demo installation in $demo is ready."
fi

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: start KESTRIN from a desktop session with: cd \"$demo\" && XDG_CONFIG_DIRS=\"$demo/etc\" \"$build/bin/KESTRIN\""
  exit 0
fi
exec "$build/bin/KESTRIN"
