#!/usr/bin/env bash
# Screenshots of the data-source dialogs of the real program under Xvfb, in a
# demo ODBC configuration in a temporary folder: the driver chooser, the
# generic editor with a masked password, the "Connection successful" box and
# the remove question. Saved as screenshots/dialogs-*.png (each dialog alone,
# and the whole screen as *-screen.png).
#
#   bash tests/dialogs/dialog-screenshots.sh [build folder]   (default: build-dlg)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
build=${1:-build-dlg}
program="$root/$build/src/app/quorin-odbc-admin"
out="$root/screenshots"

if [ "${QUORIN_DIALOG_SHOTS_INNER:-}" != 1 ]; then
  [ -x "$program" ] || { echo "build $program first" >&2; exit 1; }
  demo=$(mktemp -d)
  trap 'rm -rf "$demo"' EXIT
  mkdir -p "$demo/home" "$demo/etc" "$out"
  odbc=/usr/lib/x86_64-linux-gnu/odbc

  cat > "$demo/etc/odbcinst.ini" <<INI
[ODBC Drivers]
SQLite3 = Installed
PostgreSQL ANSI = Installed

[SQLite3]
Driver = $odbc/libsqlite3odbc.so
DriverODBCVer = 03.00

[PostgreSQL ANSI]
Driver = $odbc/psqlodbca.so
DriverODBCVer = 03.51
INI
  : > "$demo/home/.odbcinst.ini"

  cat > "$demo/home/.odbc.ini" <<INI
[ODBC Data Sources]
Sales = SQLite3
Inventory = SQLite3

[Sales]
Driver = $odbc/libsqlite3odbc.so
Description = Sales figures by region
Database = $demo/sales.db
UID = alice
PWD = s3cret-Passw0rd
Timeout = 2000

[Inventory]
Driver = $odbc/libsqlite3odbc.so
Description = Stock of the warehouses
Database = $demo/inventory.db
INI
  : > "$demo/etc/odbc.ini"

  export HOME="$demo/home" ODBCINI="$demo/home/.odbc.ini" SYSODBCINI="$demo/etc/odbc.ini"
  export ODBCINSTINI="$demo/home/.odbcinst.ini" SYSODBCINSTINI="$demo/etc/odbcinst.ini"
  export QUORIN_DIALOG_SHOTS_INNER=1
  # A dialog that never appears would make xdotool wait for ever.
  timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$build"
  exit
fi

# Inside Xvfb. Without a window manager windows have no frames and keys go to
# the window under the pointer. Positions are in the windows' own
# coordinates: the main window opens at 607 x 358, the editor at 470 x 410.
unset QT_QPA_PLATFORM
"$program" &
app=$!
trap 'kill $app 2>/dev/null || true' EXIT

main=$(xdotool search --sync --onlyvisible --name "^Quorin ODBC Administrator " | head -n1)

settle() { sleep 0.8; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; settle; }
shoot() {
  import -window "$1" "$out/dialogs-$2.png"
  import -window root "$out/dialogs-$2-screen.png"
  echo "screenshots/dialogs-$2.png"
}
dialog() { xdotool search --sync --onlyvisible --name "$1" | head -n1; }
key() { xdotool mousemove --window "$1" 5 5 key "$2"; settle; }

settle
click "$main" 548 53                     # "Add..."
chooser=$(dialog "^Choose a driver$")
click "$chooser" 40 30                   # first driver
shoot "$chooser" chooser
key "$chooser" Escape

click "$main" 40 75                      # select "Sales"
xdotool mousemove --window "$main" 40 75 click --repeat 2 --delay 80 1; settle
editor=$(dialog "^SQLite3 Configuration$")
shoot "$editor" editor-password
click "$editor" 69 393                   # "Test Connection"
box=$(dialog "^SQLite3$")
shoot "$box" test-connection
key "$box" Return
key "$editor" Escape

click "$main" 40 75                      # select "Sales"
click "$main" 548 88                     # "Remove"
question=$(dialog "^Quorin ODBC Administrator$")
shoot "$question" remove-question
key "$question" Escape
