#!/usr/bin/env bash
# Builds the Debian package of the program with CPack.
#
#   bash scripts/package.sh [build folder] [--verify]     (default: build)
#
# --verify (as root) then checks the package on this machine: lintian,
# desktop-file-validate and "appstreamcli validate" accept it; every library
# the program needs and every library it opens at run time belongs to a
# package the .deb depends on; apt can resolve those dependencies; the
# command of the desktop entry starts the program under Xvfb (screenshot in
# <build>/package/) and its Test Connection reaches a database through the
# connection-test child.
#
# Where the package is not installed, "apt-get install ./<file>.deb" installs
# it for the check and "apt-get remove" takes it away again. Where a version
# of it is installed, that one is left as it is: no copy of a locally built
# package is kept anywhere to put it back from, so the new package is checked
# unpacked in a temporary folder instead (dpkg -x), with apt's resolution
# simulated.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
verify=0
for argument in "$@"; do
  case "$argument" in
    --verify) verify=1 ;;
    *) build=$argument ;;
  esac
done

bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target quorin_install_tree
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
deb=$(ls "$build"/package/*.deb)
deb=$(realpath "$deb")
echo "Package: $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
[ "$verify" = 1 ] || exit 0

fail() { echo "VERIFY FAILED: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The checks Debian's users run. Until the build makes a manual page (the
# quorin_manpage target), lintian's note of its absence is the one expected.
lintian "$deb" > "$work/lintian.txt" 2> "$work/lintian-stderr.txt" \
  || { cat "$work/lintian.txt" "$work/lintian-stderr.txt" >&2; fail "lintian"; }
echo "lintian: $(wc -l < "$work/lintian.txt") tags"
cat "$work/lintian.txt"
awaited="W: quorin-odbc-admin: no-manual-page [usr/bin/quorin-odbc-admin]"
if ! grep -qx 'QUORIN_HAS_MANPAGE:INTERNAL=ON' "$build/CMakeCache.txt"; then
  echo "(this build makes no manual page yet: \"$awaited\" is expected)"
  grep -vxF "$awaited" "$work/lintian.txt" > "$work/lintian-left.txt" || true
else
  cp "$work/lintian.txt" "$work/lintian-left.txt"
fi
[ ! -s "$work/lintian-left.txt" ] || fail "lintian reports the tags above"

depends=$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort)
echo "Depends: $(echo $depends)"
[ -z "$(uniq -d <<<"$depends")" ] || fail "a package is named twice in Depends"
depends=$(uniq <<<"$depends")
# dpkg knows a file by the path its package ships; with merged /usr that may be
# the /lib or the /usr/lib spelling, of the link or of its target.
package_of() {
  local real candidate
  real=$(realpath "$1")
  for candidate in "$1" "$real" "${real#/usr}" "/usr${1#/usr}"; do
    dpkg -S "$candidate" 2>/dev/null | head -n1 | cut -d: -f1 | grep . && return
  done
  true
}
depended() { echo "$depends" | grep -qx "$1"; }

# The libraries the programs name themselves (their own needs are their
# packages' business), the ones opened at run time, and the platform plugin.
needed_by() {
  local program=$1 name
  for name in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    ldd "$program" | awk -v n="$name" '$1 == n && $3 ~ /^\// { print $3 }'
  done
}
libraries="$(needed_by "$build/src/app/quorin-odbc-admin") $(needed_by "$build/src/app/quorin-odbc-connection-test")"
source scripts/libdir.sh
multiarch=$(multiarch_libdir)
libraries+=" $multiarch/libiodbc.so.2 $multiarch/libiodbcinst.so.2"
libraries+=" $multiarch/qt6/plugins/platforms/libqxcb.so"
for library in $(tr ' ' '\n' <<<"$libraries" | sort -u); do
  package=$(package_of "$library")
  [ -n "$package" ] || fail "no package holds $library"
  # libc6 and libgcc-s1 come in through shlibdeps as well; check them all alike.
  depended "$package" || fail "$library is in $package, which the package does not depend on"
  echo "ok: $library ($package)"
done
# A fresh machine gets each dependency from an archive, not from this
# machine's dpkg status: every one must have a version from an archive.
for package in $depends; do
  policy=$(apt-cache policy "$package")
  grep -Eq '^ +[0-9]+ (https?|file|cdrom):' <<<"$policy" || fail "no archive offers $package"
done
apt-get install --simulate "$deb" >/dev/null || fail "apt cannot resolve the dependencies"

# Install it, or unpack it where a version is installed already (see above).
# From here on $root is where the package's /usr is.
export DEBIAN_FRONTEND=noninteractive
installed_before=$({ dpkg-query -W -f='${db:Status-Status} ${Version}' quorin-odbc-admin 2>/dev/null || true; } \
                   | awk '$1 == "installed" { print $2 }')
if [ -n "$installed_before" ]; then
  root="$work/root"
  dpkg -x "$deb" "$root"
  echo "quorin-odbc-admin $installed_before is installed: left as it is; the new package is checked unpacked in $root"
  PATH="$root/usr/bin:$PATH"
else
  root=""
  apt-get install -y "$deb"
  trap 'apt-get remove -y quorin-odbc-admin >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fi

entry=$root/usr/share/applications/quorin-odbc-admin.desktop
metainfo=$root/usr/share/metainfo/example.quorin.odbcadmin.metainfo.xml
child=$root/usr/libexec/quorin-odbc-admin/quorin-odbc-connection-test
writer=$root/usr/libexec/quorin-odbc-admin/quorin-odbc-installer-writer
[ -f "$entry" ] || fail "$entry not installed"
for size in 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/quorin-odbc-admin.png" ] || fail "$size px icon not installed"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/quorin-odbc-admin.svg" ] || fail "scalable icon not installed"
[ -x "$child" ] || fail "$child not installed"
[ -x "$writer" ] || fail "$writer not installed"
[ ! -e "$root/usr/bin/quorin-odbc-connection-test" ] || fail "the connection-test child is on PATH"
desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=$(command -v "${exec_line%% *}") || fail "Exec command $exec_line is not on PATH"
[ "$program" = "$root/usr/bin/quorin-odbc-admin" ] || fail "Exec starts $program, not the package's program"

# A private ODBC configuration with one driver and one data source, so the
# run touches neither the real home nor /etc/odbc*.ini. The data source's
# database does not exist yet: the SQLite3 driver makes it when the
# connection-test child connects.
demo=$work/demo
database=$demo/made-by-test-connection.db
mkdir -p "$demo/home"
printf '[ODBC Drivers]\nSQLite3 = Installed\n\n[SQLite3]\nDriver = %s/odbc/libsqlite3odbc.so\n' \
  "$multiarch" > "$demo/odbcinst.ini"
printf '[ODBC Data Sources]\nInstalled = SQLite3\n\n[Installed]\nDriver = %s/odbc/libsqlite3odbc.so\nDescription = Run from the installed package\nDatabase = %s\n' \
  "$multiarch" "$database" > "$demo/odbc.ini"
: > "$demo/sysodbc.ini"; : > "$demo/user-odbcinst.ini"
shot=$(realpath "$build")/package/installed.png
answer=$(realpath "$build")/package/test-connection.png
# No window manager: windows have no frames, keys go to the window under the
# pointer. The data-source editor opens at 470 x 410, its Test Connection
# button at (69, 393); the only data source is the list's first row.
HOME="$demo/home" ODBCINI="$demo/odbc.ini" SYSODBCINI="$demo/sysodbc.ini" \
ODBCINSTINI="$demo/user-odbcinst.ini" SYSODBCINSTINI="$demo/odbcinst.ini" \
timeout 90 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -e
  unset QT_QPA_PLATFORM
  '"$exec_line"' &
  app=$!
  trap "kill $app 2>/dev/null || true" EXIT
  window() { timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n1; }
  main=$(window "^Quorin ODBC Administrator")
  sleep 1
  import -window "$main" "'"$shot"'"
  xdotool mousemove --window "$main" 40 100 click --repeat 2 --delay 80 1
  editor=$(window "^SQLite3 Configuration$")
  sleep 1
  xdotool mousemove --window "$editor" 69 393 click 1
  box=$(window "^SQLite3$")
  sleep 1
  import -window "$box" "'"$answer"'"'
[ -s "$shot" ] || fail "no screenshot of the installed program"
echo "Screenshot of the installed program: $shot"
[ -s "$answer" ] || fail "Test Connection showed no answer"
echo "Screenshot of Test Connection's answer: $answer"
[ -f "$database" ] || fail "Test Connection did not reach the database through $child"

if [ -n "$installed_before" ]; then
  now=$(dpkg-query -W -f='${Version}' quorin-odbc-admin)
  [ "$now" = "$installed_before" ] || fail "installed version changed from $installed_before to $now"
  dpkg --verify quorin-odbc-admin || fail "the installed package's files changed"
  echo "Package verified unpacked; quorin-odbc-admin $installed_before stays installed."
  exit 0
fi
apt-get remove -y quorin-odbc-admin
trap 'rm -rf "$work"' EXIT
! dpkg -s quorin-odbc-admin >/dev/null 2>&1 || fail "package still installed after removal"
[ ! -e /usr/bin/quorin-odbc-admin ] || fail "/usr/bin/quorin-odbc-admin left behind"
[ ! -e /usr/libexec/quorin-odbc-admin ] || fail "/usr/libexec/quorin-odbc-admin left behind"
echo "Package verified: built, installed, started from its desktop entry, connected, removed."
