#!/usr/bin/env bash
# Takes the user guide's screenshots of the real program under Xvfb, in a
# demo ODBC configuration made in a temporary folder, and saves them in
# docs/screenshots/. Run again after a change of the window.
#
#   bash scripts/screenshots.sh [build folder]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${1:-build}
program="$build/src/app/quorin-odbc-admin"
out="$root/docs/screenshots"

if [ "${QUORIN_SCREENSHOTS_INNER:-}" != 1 ]; then
  bash scripts/setup.sh
  if [ ! -x "$program" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" --target quorin-odbc-admin
  fi
  demo=$(mktemp -d)
  trap 'rm -rf "$demo"' EXIT
  mkdir -p "$demo/home" "$demo/etc" "$out"
  odbc=/usr/lib/x86_64-linux-gnu/odbc

  cat > "$demo/etc/odbcinst.ini" <<INI
[ODBC Drivers]
SQLite3 = Installed
PostgreSQL ANSI = Installed

[SQLite3]
Description = SQLite3 ODBC Driver
Driver = $odbc/libsqlite3odbc.so
DriverODBCVer = 03.00

[PostgreSQL ANSI]
Description = PostgreSQL ODBC driver (ANSI version)
Driver = $odbc/psqlodbca.so
DriverODBCVer = 03.51
INI
  : > "$demo/home/.odbcinst.ini"

  cat > "$demo/home/.odbc.ini" <<INI
[ODBC Data Sources]
Sales = SQLite3
Inventory = SQLite3
Reporting = PostgreSQL ANSI

[Sales]
Driver = $odbc/libsqlite3odbc.so
Description = Sales figures by region
Database = /srv/odbc/sales.db
Timeout = 2000

[Inventory]
Driver = $odbc/libsqlite3odbc.so
Description = Stock of the warehouses
Database = /srv/odbc/inventory.db

[Reporting]
Driver = $odbc/psqlodbca.so
Description = Reporting database
Servername = db.example.org
Port = 5432
Database = reports
Username = report
INI

  cat > "$demo/etc/odbc.ini" <<INI
[ODBC Data Sources]
Warehouse = PostgreSQL ANSI
Archive = SQLite3

[Warehouse]
Driver = $odbc/psqlodbca.so
Description = Central warehouse
Servername = warehouse.example.org
Port = 5432
Database = warehouse

[Archive]
Driver = $odbc/libsqlite3odbc.so
Description = Closed years
Database = /srv/archive/archive.db
INI

  export HOME="$demo/home" ODBCINI="$demo/home/.odbc.ini" SYSODBCINI="$demo/etc/odbc.ini"
  export ODBCINSTINI="$demo/home/.odbcinst.ini" SYSODBCINSTINI="$demo/etc/odbcinst.ini"
  export QUORIN_SCREENSHOTS_INNER=1
  # A dialog that never appears would make xdotool wait for ever.
  timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build"
  exit
fi

# Inside Xvfb from here on. There is no window manager, so windows have no
# frames and a screenshot shows a window's client area. Positions are in the
# main window's own coordinates, for its initial 607 x 358 size.
unset QT_QPA_PLATFORM
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT

main=$(xdotool search --sync --onlyvisible --name "^Quorin ODBC Administrator" | head -n1)

settle() { sleep 0.7; }
click() { xdotool mousemove --window "$main" "$1" "$2" click "${3:-1}"; settle; }
shoot() { import -window "$1" "$out/$2.png"; echo "docs/screenshots/$2.png"; }
# The dialog the program opened last, found by its caption.
dialog() { xdotool search --sync --onlyvisible --name "$1" | head -n1; }
# Keys go to the window under the pointer (no window manager gives focus).
escape() { xdotool mousemove --window "$1" 5 5 key Escape; settle; }

settle
click 40 91                       # select "Sales"
shoot "$main" user-dsn

xdotool mousemove --window "$main" 40 91 click --repeat 2 --delay 80 1; settle
editor=$(dialog "^SQLite3 Configuration$")
shoot "$editor" data-source-editor
escape "$editor"

click 548 53                      # "Add..."
chooser=$(dialog "^Choose a driver$")
xdotool mousemove --window "$chooser" 40 30 click 1; settle
shoot "$chooser" choose-driver
escape "$chooser"

click 139 14                      # "System DSN" page
shoot "$main" system-dsn
click 232 14                      # "Drivers" page
shoot "$main" drivers
click 293 14                      # "About" page
shoot "$main" about
