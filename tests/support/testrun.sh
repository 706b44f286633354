# Sourced by the test servers' scripts: what belongs to one test run, and the ports the
# tests' servers hold.
#
# A ctest run is named by its ctest process: its process ID and start time, so that a later
# process with the same ID is another run. The servers of a run (fixtures) keep their
# folders, and the port and password the tests read, in the run's folder
# /tmp/kestrin-test-run-PID-START; tests/support/testenv.cpp finds the same folder from the
# test process.
#
# A server's port is held by a file PORT in /tmp/kestrin-test-ports-UID with "OWNER_PID
# OWNER_START DIR": the server in DIR belongs to that process (the ctest run, or the test
# that started it). Another run does not take a held port, even while the server is stopped
# for a moment; a holding whose owner has ended is stale, and its server is stopped and its
# folder removed by the next start.

# The start time (clock ticks after boot) of a process; nothing when it has ended.
proc_start() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  # The name (field 2) may hold blanks and parentheses: the fields after it follow the last ")".
  set -- ${stat##*) }
  printf '%s\n' "${20}"
}

# The parent of a process.
proc_parent() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
  set -- ${stat##*) }
  printf '%s\n' "$2"
}

# Whether process $1 with start time $2 still runs.
proc_alive() {
  [ -n "$1" ] && [ -n "$2" ] && [ "$(proc_start "$1")" = "$2" ]
}

# Whether process $1 runs with a folder $2 on its command line (so that a process ID left in
# a file is not taken for another process that got the same ID later).
runs_in() {
  [ -n "$1" ] && tr '\0' '\n' < "/proc/$1/cmdline" 2>/dev/null | grep -qF "$2"
}

# "PID START" of the ctest process that runs this script, nearest first; fails outside ctest.
ctest_run() {
  local pid=$PPID
  while [ "$pid" -gt 1 ]; do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = ctest ]; then
      printf '%s %s\n' "$pid" "$(proc_start "$pid")"
      return 0
    fi
    pid="$(proc_parent "$pid")"
  done
  echo "not run by ctest: no test run to belong to" >&2
  return 1
}

# Makes folder $1 with mode $2 when it does not exist yet, and prints it; fails when it is
# not this user's own folder (another user's, or a link planted in /tmp).
own_folder() {
  mkdir -p -m "$2" "$1"
  if [ ! -O "$1" ] || [ -L "$1" ]; then
    echo "$1 is not this user's own folder" >&2
    return 1
  fi
  printf '%s\n' "$1"
}

# The folder of this ctest run: the owner's alone, but others may pass through to the
# servers' folders in it.
run_folder() {
  local run
  run="$(ctest_run)" || return 1
  own_folder "/tmp/kestrin-test-run-${run/ /-}" 0711
}

# The folder of the ports' holdings, this user's own.
holdings_folder() {
  own_folder "/tmp/kestrin-test-ports-$(id -u)" 0700
}

# Removes what runs and servers whose owners have ended left behind: their servers are
# stopped (stop_stale_server DIR, given by the caller) and their folders removed. Called
# with the holdings' lock held.
sweep_stale() {
  local holdings="$1" f pid start dir
  for f in "$holdings"/[0-9]*; do
    [ -f "$f" ] || continue
    read -r pid start dir < "$f" || true
    # An empty holding is being written.
    [ -n "$dir" ] || continue
    proc_alive "$pid" "$start" && continue
    case "$dir" in
      /tmp/kestrin-test-*) stop_stale_server "$dir"; rm -rf "$dir" ;;
    esac
    rm -f "$f"
  done
  for dir in /tmp/kestrin-test-run-*-*; do
    [ -d "$dir" ] && [ -O "$dir" ] && [ ! -L "$dir" ] || continue
    start="${dir##*-}"; pid="${dir%-*}"; pid="${pid##*-}"
    proc_alive "$pid" "$start" && continue
    if [ -f "$dir/cups/cupsd.pid" ]; then
      pid="$(cat "$dir/cups/cupsd.pid")"
      runs_in "$pid" "$dir/cups" && kill -9 "$pid" 2>/dev/null || true
    fi
    [ -d "$dir/pg/data" ] && stop_stale_server "$dir/pg"
    rm -rf "$dir"
  done
}
