#!/usr/bin/env bash
# Takes the user guide's screenshots of the real program under Xvfb, in a
# demo ODBC configuration made in a temporary folder, and saves them in
# docs/screenshots/: the seven pages, the configuration files panel, the driver chooser, the data-source
# editor (also with a masked password), the "Connection successful" box of
# Test Connection and the remove question; then the main page, the editor and
# the chooser again at twice the scale (QT_SCALE_FACTOR=2, files "...@2x.png"). Run again after a change of the
# window or of a dialog.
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
  demo=$(mktemp -d -t quorin-demo.XXXXXX)
  trap 'rm -rf "$demo"' EXIT
  mkdir -p "$demo/home" "$demo/etc" "$out"
  source scripts/libdir.sh
  odbc=$(multiarch_libdir)/odbc
  # A real database, so that Test Connection on "Staff" succeeds.
  sqlite3 "$demo/staff.db" \
    "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO staff (name) VALUES ('Alice');"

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
CPTimeout = 60
CPProbe = SELECT 1

[ODBC Connection Pooling]
Retry Wait = 30
INI
    # File data sources in a folder of the demo, named where iODBC reads it.
  mkdir -p "$demo/dsn"
  printf '[ODBC]\nFileDSNPath = %s\n' "$demo/dsn" > "$demo/home/.odbcinst.ini"
  printf '[ODBC]\nDRIVER = SQLite3\nDESCRIPTION = Shared budget figures\nDatabase = /srv/odbc/budget.db\n' \
    > "$demo/dsn/Budget.dsn"
  printf '[ODBC]\nDRIVER = PostgreSQL ANSI\nDESCRIPTION = Month-end reports\nServername = db.example.org\nDatabase = reports\n' \
    > "$demo/dsn/Reports.dsn"
  printf 'Notes, not a data source\n' > "$demo/dsn/notes.dsn"

  cat > "$demo/home/.odbc.ini" <<INI
[ODBC]
Trace = 1
TraceFile = $demo/home/odbc-trace.log

[ODBC Data Sources]
Sales = SQLite3
Inventory = SQLite3
Reporting = PostgreSQL ANSI
Staff = SQLite3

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

[Staff]
Driver = $odbc/libsqlite3odbc.so
Description = People and their departments
Database = $demo/staff.db
UID = alice
PWD = s3cret-Passw0rd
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
  unset FILEDSNPATH
  export QUORIN_SCREENSHOTS_INNER=1
  # A dialog that never appears would make xdotool wait for ever.
  timeout 300 xvfb-run -a -s "-screen 0 2560x1600x24" bash "$0" "$build"
  exit
fi

# Inside Xvfb from here on. There is no window manager, so windows have no
# frames and a screenshot shows a window's client area. Positions are in the
# windows' own coordinates: the main window opens at 607 x 358, the
# data-source editor at 470 x 410.
unset QT_QPA_PLATFORM
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT

# A window found by its caption, waiting at most 15 seconds for it, so that a
# dialog that never appears stops the script with its name.
window() {
  local id
  id=$(timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n1) || true
  if [ -z "$id" ]; then
    echo "screenshots.sh: no window \"$1\" appeared" >&2
    exit 1
  fi
  echo "$id"
}
# Time for a window to open and draw itself completely.
settle() { sleep "${1:-0.8}"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; settle; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 80 1; settle 1.2; }
shoot() { import -window "$1" "$out/$2.png"; echo "docs/screenshots/$2.png"; }
# Keys go to the window under the pointer (no window manager gives focus).
key() { xdotool mousemove --window "$1" 5 5 key "$2"; settle; }
# Waits until a closed dialog is gone, at most 10 seconds.
gone() {
  local i
  for i in $(seq 50); do
    xdotool getwindowname "$1" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name "$2" 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  echo "screenshots.sh: window \"$2\" did not close" >&2
  exit 1
}

main=$(window "^Quorin ODBC Administrator ")
settle 1.5

# User DSN rows, sorted by name: Inventory, Reporting, Sales, Staff (below
# the line naming the file).
sales_row=132
staff_row=148

click "$main" 40 $sales_row             # select "Sales"
shoot "$main" user-dsn

double_click "$main" 40 $sales_row      # open "Sales" in the editor
editor=$(window "^SQLite3 Configuration$")
shoot "$editor" data-source-editor
key "$editor" Escape
gone "$editor" "^SQLite3 Configuration$"

click "$main" 568 74                    # "Add..."
chooser=$(window "^Choose a driver$")
click "$chooser" 40 30                  # first driver
shoot "$chooser" choose-driver
key "$chooser" Escape
gone "$chooser" "^Choose a driver$"

double_click "$main" 40 $staff_row      # "Staff": UID and a masked PWD
editor=$(window "^SQLite3 Configuration$")
shoot "$editor" data-source-editor-password
click "$editor" 69 393                  # "Test Connection"
box=$(window "^SQLite3$")
settle
shoot "$box" test-connection
key "$box" Return
gone "$box" "^SQLite3$"
key "$editor" Escape
gone "$editor" "^SQLite3 Configuration$"

click "$main" 40 $staff_row             # select "Staff"
click "$main" 568 109                   # "Remove"
question=$(window "^Quorin ODBC Administrator$")
settle
shoot "$question" remove-question
key "$question" Escape                  # No: the data source stays
gone "$question" "^Quorin ODBC Administrator$"

click "$main" 138 35                    # "System DSN" page
shoot "$main" system-dsn
click "$main" 230 35                    # "File DSN" page
shoot "$main" file-dsn
click "$main" 304 35                    # "Drivers" page
shoot "$main" drivers
click "$main" 375 35                    # "Tracing" page
shoot "$main" tracing
click "$main" 485 35                    # "Connection Pooling" page
shoot "$main" connection-pooling
click "$main" 591 35                    # "About" page
shoot "$main" about

click "$main" 539 347                   # "Configuration files" in the status bar
files=$(window "^Configuration files$")
settle
shoot "$files" configuration-files
key "$files" Escape
gone "$files" "^Configuration files$"
# The same program at twice the scale, as on a high-density screen.
kill $app; wait $app 2>/dev/null || true
QT_SCALE_FACTOR=2 "$program" &
app=$!
main=$(window "^Quorin ODBC Administrator ")
settle 1.5
click "$main" 80 $((sales_row * 2))     # select "Sales"
shoot "$main" user-dsn@2x
double_click "$main" 80 $((sales_row * 2))
editor=$(window "^SQLite3 Configuration$")
shoot "$editor" data-source-editor@2x
key "$editor" Escape
gone "$editor" "^SQLite3 Configuration$"
click "$main" 1136 148                  # "Add..."
chooser=$(window "^Choose a driver$")
settle
shoot "$chooser" choose-driver@2x
key "$chooser" Escape
gone "$chooser" "^Choose a driver$"
