#!/usr/bin/env bash
# Installs everything KESTRIN needs to build, run and test, from Debian's archive only.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config
  # the checks of CI: source layout and clang-tidy
  clang-format clang-tidy
  # user interface, drawing, printing, Danish standard buttons, fonts
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-qpa-plugins fonts-liberation2
  # database access: driver manager, the embedded and the shared database drivers
  unixodbc unixodbc-dev libsqliteodbc odbc-postgresql sqlite3
  # password hashing
  libsodium-dev
  # tests and benchmarks: a PostgreSQL server on loopback, PDF reading, an X server
  postgresql googletest libgtest-dev libgmock-dev libbenchmark-dev poppler-utils
  xvfb x11-utils xdotool
  # the Debian package: its desktop entry and the package itself checked
  desktop-file-utils lintian
  # tests: a CUPS scheduler with a queue that writes PDF files, started by the test command
  cups-daemon cups-client cups-server-common
  # screenshots of the X server: xwd and its conversion to PNG
  x11-apps netpbm
  # the export loader test: R reads the export and its codebook (skipped where R is missing)
  r-base-core
  # the fuzz targets (CMake preset "fuzz"): clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The SQLite3 and PostgreSQL ODBC drivers register themselves in odbcinst.ini; make sure.
if ! odbcinst -q -d -n SQLite3 >/dev/null 2>&1; then
  printf '[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\nSetup=libsqlite3odbc.so\n' \
    | $SUDO odbcinst -i -d -r
fi
if ! odbcinst -q -d -n "PostgreSQL ANSI" >/dev/null 2>&1; then
  printf '[PostgreSQL ANSI]\nDescription=PostgreSQL ODBC driver (ANSI version)\nDriver=psqlodbca.so\nSetup=libodbcpsqlS.so\n' \
    | $SUDO odbcinst -i -d -r
fi
echo "Dependencies are installed."
