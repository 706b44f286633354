#!/usr/bin/env bash
# workstation_load on a PostgreSQL server of its own, started as the tests start theirs
# (tests/support/pgserver.sh): an installation in a temporary folder whose database is on
# that server, the load program run there, and everything removed afterwards.
#   test-server-load.sh BUILD [--fsync] [--restart-after S] [-- ARGS...]
#   BUILD              the build folder (its bin/workstation_load and bin/kestrin-admin)
#   --fsync            the server writes through to the disk (fsync on), as a clinic's server
#                      does; the tests' servers run without
#   --restart-after S  the server is stopped hard S seconds after the load program starts,
#                      as a power failure would stop it, and started again 2 seconds later
#   ARGS               workstation_load's own (default: --workstations 50 --seconds 60)
# Prints what workstation_load prints (its rounds, what the users were told, the check of
# the register and the load line) and ends with its exit code.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
pgserver="$here/../../tests/support/pgserver.sh"
usage() {
  echo "usage: test-server-load.sh BUILD [--fsync] [--restart-after S] [-- ARGS...]" >&2
  exit 2
}
[ $# -ge 1 ] && [ -d "$1" ] || usage
build="$(cd "$1" && pwd)"
shift
restart_after=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fsync) export KESTRIN_PG_FSYNC=on ;;
    --restart-after) [ $# -ge 2 ] || usage; restart_after="$2"; shift ;;
    --) shift; break ;;
    *) usage ;;
  esac
  shift
done
[ $# -gt 0 ] || set -- --workstations 50 --seconds 60
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"

folder="$(mktemp -d /tmp/kestrin-load-XXXXXX)"
# The server runs as the postgres account when this runs as root.
chmod 0755 "$folder"
load=""
cleanup() {
  [ -n "$load" ] && kill "$load" 2>/dev/null || true
  bash "$pgserver" stop "$folder/pg" >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$folder/xdg/user" XDG_CONFIG_DIRS="$folder/xdg/machine" \
  XDG_DATA_HOME="$folder/xdg/data" QT_QPA_PLATFORM=offscreen

password="$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
# Started from this shell itself, not a subshell, so that the server belongs to this script
# for as long as it runs.
bash "$pgserver" start "$folder/pg" "${KESTRIN_PG_PORT:-25432}" "$password" >"$folder/start.out"
port="$(sed -n 's/^port //p' "$folder/start.out")"
PGPASSWORD="$password" "$bin/createdb" -h 127.0.0.1 -p "$port" -U kestrin kestrin

mkdir "$folder/inst"
cd "$folder/inst"
printf '%s\n' "$password" | "$build/bin/kestrin-admin" config --user kestrin --password-stdin \
  --connection "DRIVER={PostgreSQL ANSI};Server=127.0.0.1;Port=$port;Database=kestrin;UID=%3;PWD=%4;" \
  >/dev/null
"$build/bin/kestrin-admin" init </dev/null >/dev/null

"$build/bin/workstation_load" "$@" &
load=$!
if [ -n "$restart_after" ]; then
  sleep "$restart_after"
  bash "$pgserver" halt "$folder/pg"
  echo "test-server-load: the server stopped hard after ${restart_after} s"
  sleep 2
  bash "$pgserver" resume "$folder/pg"
  echo "test-server-load: the server started again"
fi
rc=0
wait "$load" || rc=$?
load=""
exit "$rc"
