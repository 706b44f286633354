#!/usr/bin/env bash
# A PostgreSQL server on loopback for the tests.
#   pgserver.sh start DIR PORT PASSWORD   initialises DIR and starts the server
#   pgserver.sh stop DIR                  stops it and removes DIR
#   pgserver.sh halt DIR                  stops it hard, as a power failure would: the
#                                         server process ends at once, without a checkpoint
#   pgserver.sh resume DIR PORT           starts it again on what halt left
set -euo pipefail
cmd="$1"; dir="$2"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
as_owner() {
  # initdb refuses to run as root; the server then runs as the postgres account.
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
run_server() {
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $1 -k $dir -c fsync=off -c max_connections=200" start >/dev/null
}
case "$cmd" in
  start)
    port="$3"; password="$4"
    if [ -f "$dir/data/postmaster.pid" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true; fi
    rm -rf "$dir"; mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
    printf '%s\n' "$password" > "$dir/pwfile"
    [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
    as_owner "$bin/initdb" -D "$dir/data" -U kestrin --pwfile="$dir/pwfile" -E UTF8 --locale=C.UTF-8 \
      -A scram-sha-256 >"$dir/initdb.log" 2>&1
    rm -f "$dir/pwfile"
    run_server "$port"
    echo "PostgreSQL on 127.0.0.1:$port"
    ;;
  stop)
    if [ -d "$dir/data" ]; then as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true; fi
    rm -rf "$dir"
    ;;
  halt)
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
    ;;
  resume)
    run_server "$3"
    ;;
esac
