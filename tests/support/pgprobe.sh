#!/usr/bin/env bash
# A test of a run that uses the run's PostgreSQL server, as the test programs do: it finds
# the port and password in the run's folder, logs in, and logs in again a few seconds later
# (so that two runs at once overlap). Prints "probe port PORT folder FOLDER".
set -euo pipefail
shopt -s inherit_errexit
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/testrun.sh"
folder="$(run_folder)"
port="$(sed -n 's/^port=//p' "$folder/postgres.env")"
password="$(sed -n 's/^password=//p' "$folder/postgres.env")"
login() {
  [ "$(PGPASSWORD="$password" PGCONNECT_TIMEOUT=10 psql -h 127.0.0.1 -p "$port" -U kestrin -d postgres -tAc 'SELECT 1')" = 1 ]
}
login
sleep "${1:-3}"
login
echo "probe port $port folder $folder"
