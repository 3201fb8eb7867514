#!/bin/sh
# Stands for a test under the isolation guard: fails when its HOME is not a
# folder of its own, and writes the guarded file when told to.
case "$HOME" in
  "${TMPDIR:-/tmp}"/quorin-test.*/home) ;;
  *) echo "HOME is $HOME, not a folder of the test's own" >&2; exit 3 ;;
esac
for name in ODBCINI SYSODBCINI ODBCINSTINI SYSODBCINSTINI ODBCSYSINI FILEDSNPATH XDG_CONFIG_HOME XDG_STATE_HOME; do
  eval "value=\${$name:-}"
  case "$value" in
    "${HOME%/home}"/*) ;;
    *) echo "$name is '$value', outside the test's folder" >&2; exit 3 ;;
  esac
done
[ "$1" = writes ] && echo changed >>"$2"
exit 0
