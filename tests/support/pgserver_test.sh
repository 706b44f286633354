#!/usr/bin/env bash
# The tests' PostgreSQL servers keep apart: servers started at the same moment from the
# same first port get ports of their own and each knows only its own password; a port
# another program listens on is passed over; a stopped (halted) server keeps its port from
# the next start; and a server whose owner ended is stopped by the next start.
# Usage: pgserver_test.sh FIRST_PORT
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/pgserver.sh"
first="${1:-25432}"
work="$(mktemp -d /tmp/kestrin-test-pgcheck-XXXXXX)"
chmod 0711 "$work"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Answers 1 when the server on port $1 takes the password $2.
login() {
  PGPASSWORD="$2" PGCONNECT_TIMEOUT=5 psql -h 127.0.0.1 -p "$1" -U kestrin -d postgres -tAc 'SELECT 1' 2>/dev/null
}
port_of() { sed -n 's/^port //p' "$work/$1.out"; }

listener=""
cleanup() {
  for s in a b c d; do "$script" stop "$work/$s" >/dev/null 2>&1; done
  [ -n "$listener" ] && kill "$listener" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Another program listening on the first port: the first it can take from FIRST_PORT up.
python3 -c '
import socket, sys, time
for port in range(int(sys.argv[1]), int(sys.argv[1]) + 100):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
    except OSError:
        continue
    s.listen(); print(port, flush=True); time.sleep(600)
' "$first" >"$work/listener.out" 2>&1 &
listener=$!
for _ in $(seq 50); do [ -s "$work/listener.out" ] && break; sleep 0.1; done
first="$(head -n 1 "$work/listener.out")"
[ -n "$first" ] || { echo "no port for the test's listener: $(cat "$work/listener.out")" >&2; exit 1; }

# Two servers at once, from the same first port.
"$script" start "$work/a" "$first" passa >"$work/a.out" 2>"$work/a.err" &
pa=$!
"$script" start "$work/b" "$first" passb >"$work/b.out" 2>"$work/b.err" &
pb=$!
wait $pa || fail "server a did not start: $(cat "$work/a.err")"
wait $pb || fail "server b did not start: $(cat "$work/b.err")"
a="$(port_of a)"; b="$(port_of b)"
[ -n "$a" ] && [ -n "$b" ] && [ "$a" != "$b" ] || fail "servers a and b on ports '$a' and '$b'"
[ "$a" != "$first" ] && [ "$b" != "$first" ] || fail "a server took port $first, which another program listens on"
# port password expected
while read -r port password expected; do
  [ "$(login "$port" "$password")" = "$expected" ] || fail "port $port with password $password: expected '$expected'"
done <<EOF
$a passa 1
$b passb 1
$a passb
$b passa
EOF

# A halted server keeps its port: the next start passes over it, and it resumes on it.
"$script" halt "$work/a" || fail "halt of a"
"$script" start "$work/c" "$a" passc >"$work/c.out" 2>"$work/c.err" || fail "server c did not start: $(cat "$work/c.err")"
c="$(port_of c)"
[ -n "$c" ] && [ "$c" != "$a" ] && [ "$c" != "$b" ] || fail "server c on port '$c' (a has $a, b has $b)"
"$script" resume "$work/a" || fail "resume of a"
[ "$(login "$a" passa)" = 1 ] || fail "a does not answer on port $a after resuming"

# A server whose owner ended is stopped and removed by the next start, and its port is free.
bash -c '"$1" start "$2" "$3" passd; exit $?' owner "$script" "$work/d" "$first" >"$work/d.out" 2>"$work/d.err" ||
  fail "server d did not start: $(cat "$work/d.err")"
d="$(port_of d)"
# Another suite's start in the moment between may already have stopped and removed it, as
# the next start here is to do.
[ "$(login "$d" passd)" = 1 ] || [ ! -e "$work/d" ] || fail "d does not answer on port $d"
"$script" stop "$work/c" >/dev/null
"$script" start "$work/c" "$d" passc >"$work/c.out" 2>"$work/c.err" || fail "server c did not start again: $(cat "$work/c.err")"
[ ! -e "$work/d" ] || fail "the folder of server d, whose owner ended, is still there"
[ -z "$(login "$d" passd)" ] || fail "server d, whose owner ended, still answers on port $d"
# Another suite's server may take the port in the moment between; c must have it unless
# something else listens on it now.
free_now() { python3 -c 'import socket,sys; s=socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1])))' "$1" 2>/dev/null; }
if [ "$(port_of c)" != "$d" ] && free_now "$d"; then
  fail "server c did not get the port $d that d gave up, but '$(port_of c)'"
fi

# Stopped servers give up their ports and folders.
for s in a b c; do "$script" stop "$work/$s"; [ ! -e "$work/$s" ] || fail "folder of $s left after stop"; done
[ -z "$(login "$a" passa)" ] || fail "a still answers after stop"

if [ "$failures" -ne 0 ]; then echo "$failures failures" >&2; exit 1; fi
echo "servers on ports $a, $b, $c, $d kept apart"
