#!/usr/bin/env bash
# Builds the Debian package of the program with CPack.
#
#   bash scripts/package.sh [build folder] [--verify]     (default: build)
#
# --verify (as root) then checks the package on this machine: every library
# the program needs and every library it opens at run time belongs to a
# package the .deb depends on, apt can resolve those dependencies, "apt-get
# install ./<file>.deb" installs it, the command of the installed desktop
# entry starts the program under Xvfb (screenshot in <build>/package/), and
# "apt-get remove" takes it away again.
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
cmake --build "$build" --target quorin-odbc-admin
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package"
deb=$(ls "$build"/package/*.deb)
deb=$(realpath "$deb")
echo "Package: $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
[ "$verify" = 1 ] || exit 0

fail() { echo "VERIFY FAILED: $*" >&2; exit 1; }
depends=$(dpkg-deb --field "$deb" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sort -u)
echo "Depends: $(echo $depends)"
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

# The libraries the program names itself (their own needs are their packages'
# business), the ones it opens at run time, and the platform plugin.
program_in_build="$build/src/app/quorin-odbc-admin"
needed=$(objdump -p "$program_in_build" | awk '$1 == "NEEDED" { print $2 }')
libraries=$(for name in $needed; do
  ldd "$program_in_build" | awk -v n="$name" '$1 == n && $3 ~ /^\// { print $3 }'
done)
source scripts/libdir.sh
multiarch=$(multiarch_libdir)
libraries+=" $multiarch/libiodbc.so.2 $multiarch/libiodbcinst.so.2"
libraries+=" $multiarch/qt6/plugins/platforms/libqxcb.so"
for library in $libraries; do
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

export DEBIAN_FRONTEND=noninteractive
apt-get install -y "$deb"
cleanup() { apt-get remove -y quorin-odbc-admin >/dev/null 2>&1 || true; rm -rf "$demo"; }
demo=$(mktemp -d)
trap cleanup EXIT

entry=/usr/share/applications/quorin-odbc-admin.desktop
[ -f "$entry" ] || fail "$entry not installed"
[ -f /usr/share/icons/hicolor/64x64/apps/quorin-odbc-admin.png ] || fail "icon not installed"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
command -v "${exec_line%% *}" || fail "Exec command $exec_line is not on PATH"

# A private ODBC configuration with one driver and one data source, so the
# run touches neither the real home nor /etc/odbc*.ini.
mkdir -p "$demo/home"
printf '[ODBC Drivers]\nSQLite3 = Installed\n\n[SQLite3]\nDriver = %s/odbc/libsqlite3odbc.so\n' \
  "$multiarch" > "$demo/odbcinst.ini"
printf '[ODBC Data Sources]\nInstalled = SQLite3\n\n[Installed]\nDriver = %s/odbc/libsqlite3odbc.so\nDescription = Run from the installed package\n' \
  "$multiarch" > "$demo/odbc.ini"
: > "$demo/sysodbc.ini"; : > "$demo/user-odbcinst.ini"
shot=$(realpath "$build")/package/installed.png
HOME="$demo/home" ODBCINI="$demo/odbc.ini" SYSODBCINI="$demo/sysodbc.ini" \
ODBCINSTINI="$demo/user-odbcinst.ini" SYSODBCINSTINI="$demo/odbcinst.ini" \
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  unset QT_QPA_PLATFORM
  '"$exec_line"' &
  app=$!
  window=$(xdotool search --sync --onlyvisible --name "^Quorin ODBC Administrator" | head -n1)
  sleep 1
  import -window "$window" "'"$shot"'"
  kill $app
  wait $app || true'
[ -s "$shot" ] || fail "no screenshot of the installed program"
echo "Screenshot of the installed program: $shot"

apt-get remove -y quorin-odbc-admin
trap 'rm -rf "$demo"' EXIT
! dpkg -s quorin-odbc-admin >/dev/null 2>&1 || fail "package still installed after removal"
[ ! -e /usr/bin/quorin-odbc-admin ] || fail "/usr/bin/quorin-odbc-admin left behind"
echo "Package verified: built, installed, started from its desktop entry, removed."
