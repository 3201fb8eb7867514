# Sourced by the scripts: the machine's multiarch library folder, the one
# place that knows where Debian puts iODBC, Qt and the ODBC drivers.
# gcc answers where dpkg-dev is missing; both give e.g. x86_64-linux-gnu.
multiarch_libdir() {
  local triplet
  triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
  echo "/usr/lib/$triplet"
}
