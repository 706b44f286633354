#!/usr/bin/env bash
# A PostgreSQL server on loopback for the tests, on a port of its own.
#   pgserver.sh start DIR FIRST_PORT PASSWORD
#                          initialises DIR and starts the server on the first port from
#                          FIRST_PORT up that no other server listens on and no other test
#                          server holds; prints "port PORT". The server belongs to the calling
#                          process: once that has ended, the next start stops it.
#   pgserver.sh stop DIR   stops it, gives up its port and removes DIR
#   pgserver.sh halt DIR   stops it hard, as a power failure would: the server process ends
#                          at once, without a checkpoint; it keeps its port
#   pgserver.sh resume DIR starts it again on its port, on what halt left
#   pgserver.sh run-start FIRST_PORT
#                          the server of a ctest run (its fixture "postgres"): in the run's
#                          folder, with a password of its own, belonging to the run; the port
#                          and the password go to the file postgres.env in the run's folder
#                          (owner only), where the run's tests read them
#   pgserver.sh run-stop   stops the run's server
# KESTRIN_PG_MAX_CONNECTIONS sets the server's max_connections for start and resume (200
# when unset), for a test of what the workstations are told when the server is full.
# KESTRIN_PG_FSYNC=on has the server write through to the disk as a clinic's server does, for
# the load figures; the tests' servers run without (off when unset).
set -euo pipefail
shopt -s inherit_errexit
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/testrun.sh"
cmd="$1"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
# The ports searched from FIRST_PORT up.
port_span=1000

as_owner() {
  # initdb refuses to run as root; the server then runs as the postgres account.
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

run_server() {
  local dir="$1" port="$2"
  rm -f "$dir/server.log"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=${KESTRIN_PG_FSYNC:-off} -c max_connections=${KESTRIN_PG_MAX_CONNECTIONS:-200}" \
    start >/dev/null
}

# Stops a server whose owner has ended (for sweep_stale), when its process is still the one
# in its folder's lock file.
stop_stale_server() {
  local dir="$1" pid
  [ -f "$dir/data/postmaster.pid" ] || return 0
  pid="$(head -n 1 "$dir/data/postmaster.pid")"
  runs_in "$pid" "$dir/data" || return 0
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
}

# Holds the first free port from $2 up for the server in $1, owned by "$3" ("PID START"),
# under the holdings' lock; prints it.
hold_port() {
  local dir="$1" first="$2" owner="$3" holdings port
  holdings="$(holdings_folder)"
  exec 8>"$holdings/.lock"
  flock 8
  sweep_stale "$holdings"
  for ((port = first; port < first + port_span; ++port)); do
    [ -e "$holdings/$port" ] && continue
    # Not one that a server outside the tests listens on (the start finds the rest).
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    printf '%s %s\n' "$owner" "$dir" > "$holdings/$port"
    exec 8>&-
    printf '%s\n' "$port"
    return 0
  done
  exec 8>&-
  echo "no free port in $first..$((first + port_span - 1))" >&2
  return 1
}

release_port() {
  local dir="$1" holdings port
  [ -f "$dir/port" ] || return 0
  port="$(cat "$dir/port")"
  holdings="$(holdings_folder)"
  # Only a holding of this folder's server.
  if [ "$(cut -d ' ' -f 3- "$holdings/$port" 2>/dev/null)" = "$dir" ]; then rm -f "$holdings/$port"; fi
}

# Initialises DIR and starts its server on a free port from FIRST_PORT up, belonging to
# OWNER; prints the port.
start_server() {
  local dir="$1" first="$2" password="$3" owner="$4" port
  if [ -f "$dir/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; fi
  release_port "$dir"
  rm -rf "$dir"; mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  (umask 077; printf '%s\n' "$password" > "$dir/pwfile")
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
  as_owner "$bin/initdb" -D "$dir/data" -U kestrin --pwfile="$dir/pwfile" -E UTF8 --locale=C.UTF-8 \
    -A scram-sha-256 >"$dir/initdb.log" 2>&1
  rm -f "$dir/pwfile"
  while :; do
    port="$(hold_port "$dir" "$first" "$owner")"
    printf '%s\n' "$port" > "$dir/port"
    if run_server "$dir" "$port"; then break; fi
    release_port "$dir"
    # Another server took the port between the look and the start: the next one.
    if ! grep -q "Address already in use" "$dir/server.log" 2>/dev/null; then
      cat "$dir/server.log" >&2 2>/dev/null || true
      return 1
    fi
    first=$((port + 1))
  done
  printf 'port %s\n' "$port"
}

stop_server() {
  local dir="$1"
  if [ -d "$dir/data" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true; fi
  release_port "$dir"
  rm -rf "$dir"
}

case "$cmd" in
  start)
    start_server "$2" "$3" "$4" "$PPID $(proc_start "$PPID")"
    ;;
  stop)
    stop_server "$2"
    ;;
  halt)
    as_owner "$bin/pg_ctl" -D "$2/data" -m immediate -w stop >/dev/null
    ;;
  resume)
    run_server "$2" "$(cat "$2/port")"
    ;;
  run-start)
    folder="$(run_folder)"
    password="$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
    port="$(start_server "$folder/pg" "$2" "$password" "$(ctest_run)" | sed -n 's/^port //p')"
    [ -n "$port" ]
    (umask 077; printf 'port=%s\npassword=%s\n' "$port" "$password" > "$folder/postgres.env.new")
    mv "$folder/postgres.env.new" "$folder/postgres.env"
    echo "PostgreSQL on 127.0.0.1:$port"
    ;;
  run-stop)
    folder="$(run_folder)"
    rm -f "$folder/postgres.env"
    stop_server "$folder/pg"
    rmdir "$folder" 2>/dev/null || true
    ;;
  *)
    echo "usage: pgserver.sh start|stop|halt|resume|run-start|run-stop ..." >&2
    exit 2
    ;;
esac
