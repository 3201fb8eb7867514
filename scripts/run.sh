#!/usr/bin/env bash
# Builds and starts Quorin ODBC Administrator (the README's run command).
#
# iODBC lists only drivers named in the "[ODBC Drivers]" section of
# odbcinst.ini, and Debian's driver packages write their sections without it
# and with bare library names. Before starting, the program's own
# "--register-drivers --system" registers them as the Drivers page's
# Register does (full paths, a backup first, other sections untouched).
#
# Without a display ($DISPLAY empty) the program runs under Xvfb: a
# screenshot of the screen goes to screenshots/run.png, then it is stopped.
#
#   bash scripts/run.sh [build folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--under-xvfb" ]; then
  inner=1
  shift
fi
build=${1:-build}
program="$build/src/app/quorin-odbc-admin"

run_under_xvfb() {
  unset QT_QPA_PLATFORM
  "$program" &
  app_pid=$!
  trap 'kill "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null || true' EXIT
  if ! timeout 30 xdotool search --sync --onlyvisible --name "^Quorin ODBC Administrator" > /dev/null; then
    echo "The main window did not appear." >&2
    exit 1
  fi
  sleep 1   # let the lists paint
  mkdir -p screenshots
  import -window root screenshots/run.png
  echo "Screenshot: $(pwd)/screenshots/run.png"
}

if [ -n "${inner:-}" ]; then
  run_under_xvfb
  exit
fi

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target quorin-odbc-admin quorin-odbc-connection-test
# A driver whose library is missing is reported and left unregistered.
# The system file needs root.
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO "$program" --register-drivers --system || true

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --under-xvfb "$build"
