#!/usr/bin/env bash
# Builds and starts Quorin ODBC Administrator (the README's run command).
#
# iODBC lists only drivers named in the "[ODBC Drivers]" section of
# odbcinst.ini with a full library path, and Debian's SQLite3 ODBC package
# registers its driver with a bare file name, so this makes sure the SQLite3
# driver is registered in a form iODBC lists before starting: one new entry
# and one new section in /etc/odbcinst.ini, only when no driver with the full
# path is listed yet, with a backup of the file; no other entry is touched.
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
odbcinst=/etc/odbcinst.ini
driver_name="SQLite3 ODBC Driver"
source scripts/libdir.sh
driver_path=$(multiarch_libdir)/odbc/libsqlite3odbc.so

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# Prints "listed" when a section whose Driver is the full path is named in
# [ODBC Drivers] as Installed; "section" when our section exists (with the
# full path) but is not listed; "clash" when our section name holds another
# driver; "missing" otherwise.
registration_state() {
  awk -v path="$driver_path" -v name="$driver_name" '
    function trim(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    /^[ \t]*[;#]/ { next }
    /^[ \t]*\[/ { section = trim($0); gsub(/^\[|\]$/, "", section); section = trim(section); next }
    /=/ {
      key = trim(substr($0, 1, index($0, "=") - 1))
      value = trim(substr($0, index($0, "=") + 1))
      if (section == "ODBC Drivers" && tolower(value) == "installed") installed[key] = 1
      else if (tolower(key) == "driver") driver[section] = value
    }
    END {
      for (s in driver) if (driver[s] == path && (s in installed)) { print "listed"; exit }
      if (name in driver) { print (driver[name] == path ? "section" : "clash"); exit }
      print "missing"
    }' "$odbcinst"
}

# The file with "<name> = Installed" added right under the [ODBC Drivers]
# header (the section is put at the top when missing) and, when add_section
# is 1, our driver section appended at the end. Every other line is kept.
registered_copy() {
  local add_section=$1
  awk -v name="$driver_name" -v path="$driver_path" -v add_section="$add_section" '
    function is_drivers_header(line) { return line ~ /^[ \t]*\[[ \t]*ODBC Drivers[ \t]*\][ \t\r]*$/ }
    FNR == NR { if (is_drivers_header($0)) has_header = 1; next }
    FNR == 1 && !has_header { print "[ODBC Drivers]"; print name " = Installed"; print "" }
    { print }
    is_drivers_header($0) && !done { print name " = Installed"; done = 1 }
    END {
      if (NR == 0) { print "[ODBC Drivers]"; print name " = Installed" }
      if (add_section == 1) {
        print ""
        print "[" name "]"
        print "Description = SQLite3 ODBC Driver"
        print "Driver = " path
        print "DriverODBCVer = 03.00"
      }
    }' "$odbcinst" "$odbcinst"
}

register_sqlite_driver() {
  if [ ! -e "$driver_path" ]; then
    echo "SQLite3 ODBC driver not found at $driver_path; not registering it." >&2
    return
  fi
  [ -e "$odbcinst" ] || $SUDO touch "$odbcinst"
  local state
  state=$(registration_state)
  case "$state" in
    listed) return ;;
    clash)
      echo "$odbcinst has a [$driver_name] section for another library; left as it is." >&2
      return ;;
  esac
  local backup copy
  backup="$odbcinst.quorin-backup-$(date +%Y%m%d%H%M%S)"
  copy=$(mktemp)
  registered_copy "$([ "$state" = missing ] && echo 1 || echo 0)" > "$copy"
  $SUDO cp -p "$odbcinst" "$backup"
  # Written in place, so the file keeps its owner and permissions.
  $SUDO tee "$odbcinst" < "$copy" > /dev/null
  rm -f "$copy"
  echo "Registered \"$driver_name\" ($driver_path) in $odbcinst; backup: $backup"
}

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
cmake --build "$build" --target quorin-odbc-admin
register_sqlite_driver

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --under-xvfb "$build"
