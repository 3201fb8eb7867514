#!/bin/sh
# Runs one test with every place a driver manager or the program looks for
# its files moved into a folder of its own, and fails the test when the
# machine's real ODBC files changed while it ran: the tests run as root,
# beside the machine's real /etc/odbc.ini.
set -u
folder=$(mktemp -d "${TMPDIR:-/tmp}/quorin-test.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT INT TERM
real_home=$(getent passwd "$(id -u)" | cut -d: -f6)
real_files=${QUORIN_GUARDED_FILES:-"/etc/odbc.ini /etc/odbcinst.ini /etc/ODBCDataSources
  ${real_home:-/root}/.odbc.ini ${real_home:-/root}/.odbcinst.ini
  ${HOME:-/root}/.odbc.ini ${HOME:-/root}/.odbcinst.ini ${HOME:-/root}/.config/Quorin"}

state_of() {
  for file in $real_files; do
    if [ -d "$file" ]; then
      printf '%s %s\n' "$file" "$(ls -lA --time-style=+%s "$file" 2>/dev/null | cksum)"
    elif [ -e "$file" ]; then
      printf '%s %s\n' "$file" "$(cksum <"$file" 2>/dev/null)"
    else
      printf '%s absent\n' "$file"
    fi
  done
}

mkdir -p "$folder/home" "$folder/etc" "$folder/ODBCDataSources" \
  "$folder/home/.config" "$folder/home/.local/share" "$folder/home/.local/state" "$folder/home/.cache"
export HOME="$folder/home"
export ODBCINI="$folder/home/.odbc.ini" ODBCINSTINI="$folder/home/.odbcinst.ini"
export SYSODBCINI="$folder/etc/odbc.ini" SYSODBCINSTINI="$folder/etc/odbcinst.ini" ODBCSYSINI="$folder/etc"
export FILEDSNPATH="$folder/ODBCDataSources"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"

before=$(state_of)
"$@"
status=$?
after=$(state_of)
if [ "$before" != "$after" ]; then
  echo "FAIL: the test changed the machine's own files:" >&2
  printf '%s\n' "$before" >"$folder/before"
  printf '%s\n' "$after" >"$folder/after"
  diff "$folder/before" "$folder/after" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
