#!/usr/bin/env bash
# A CUPS scheduler for the tests, on a local socket of its own, with one queue,
# "kestrin-pdf", that writes each job's PDF unchanged to DIR/out/job.pdf.
#   cupsserver.sh start DIR   writes the configuration under DIR and starts cupsd
#   cupsserver.sh stop DIR    stops that cupsd and removes DIR
#   cupsserver.sh run-start   the scheduler of a ctest run (its fixture "cups"), in the
#                             folder "cups" of the run's folder (see testrun.sh)
#   cupsserver.sh run-stop    stops the run's scheduler
# Clients reach it with CUPS_SERVER=DIR/cups.sock.
set -euo pipefail
shopt -s inherit_errexit
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/testrun.sh"
cmd="$1"
case "$cmd" in
  run-start | run-stop) run="$(run_folder)"; dir="$run/cups"; cmd="${cmd#run-}" ;;
  *) run=""; dir="$2" ;;
esac

stop_server() {
  if [ -f "$dir/cupsd.pid" ]; then
    pid="$(cat "$dir/cupsd.pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
}

case "$cmd" in
  start)
    if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
      echo "cupsd or lpadmin missing: run scripts/install-deps.sh" >&2; exit 1
    fi
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,out,filter}
    chmod 755 "$dir" "$dir"/etc "$dir"/etc/ppd "$dir/filter"
    # The queue's one filter passes the job's PDF on unchanged.
    printf '#!/bin/sh\nif [ -n "$6" ]; then exec cat "$6"; else exec cat; fi\n' > "$dir/filter/pass"
    chmod 755 "$dir/filter/pass"
    sed "s|@FILTER@|$dir/filter/pass|" "$here/kestrin-pdf.ppd" > "$dir/kestrin-pdf.ppd"
    chmod 1777 "$dir/out" "$dir/spool/tmp"
    # As root the scheduler runs its jobs as lp; as another user, as that user.
    accounts=""
    if [ "$(id -u)" -eq 0 ]; then accounts=$'User lp\nGroup lp\nSystemGroup root'; fi
    cat > "$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
DataDir /usr/share/cups
ServerBin /usr/lib/cups
FileDevice Yes
$accounts
CONF
    cat > "$dir/etc/cupsd.conf" <<CONF
Listen $dir/cups.sock
LogLevel info
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
JobRetryLimit 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
    echo $! > "$dir/cupsd.pid"
    export CUPS_SERVER="$dir/cups.sock"
    for _ in $(seq 100); do
      lpstat -r 2>/dev/null | grep -q "is running" && break
      sleep 0.1
    done
    if ! lpstat -r 2>/dev/null | grep -q "is running"; then
      cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      stop_server; exit 1
    fi
    lpadmin -p kestrin-pdf -E -v "file://$dir/out/job.pdf" -P "$dir/kestrin-pdf.ppd" 2>&1 \
      | grep -v -i "deprecated" >&2 || true
    cupsenable kestrin-pdf 2>/dev/null || true
    cupsaccept kestrin-pdf 2>/dev/null || true
    lpstat -p kestrin-pdf
    ;;
  stop)
    stop_server
    rm -rf "$dir"
    if [ -n "$run" ]; then rmdir "$run" 2>/dev/null || true; fi
    ;;
esac
