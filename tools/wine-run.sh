#!/usr/bin/env bash
# Runs a Windows program under wine, as CTest does for the Windows build:
#   tools/wine-run.sh [--path DIR]... [--] PROGRAM.exe [ARGS...]
#   tools/wine-run.sh --server [ARGS...]     wineserver ARGS (e.g. -k)
# Each DIR goes on wine's DLL search path. wine's own messages are off unless
# WINEDEBUG says otherwise. The prefix is WINEPREFIX, made by
# tools/wine-prefix.sh (wine would make a missing one itself, in its own way).
set -euo pipefail
. "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/.fw-ready" ]; then
  echo "$0: no wine prefix in $WINEPREFIX: tools/wine-prefix.sh makes one" >&2
  exit 2
fi
mkdir -p "$TMPDIR"
if [ "${1:-}" = --server ]; then
  shift
  exec wineserver "$@"
fi
paths=()
while [ "${1:-}" = --path ]; do
  paths+=("Z:${2//\//\\}")
  shift 2
done
[ "${1:-}" = -- ] && shift
# Debian's wineserver starts with -p0: it ends the moment its last program
# does, and a program starting just then (the next test of a parallel run)
# is cut off ("recvmsg: Connection reset by peer"). A server that outlives
# its programs by a few seconds serves the whole run and then ends by
# itself. The first program of a server also starts wine's own services,
# which live as long as the server and keep that program's output open: a
# test whose wine started them would wait for the server's end. So the one
# run that starts the server (status 2: one is running already) starts them
# too, with nothing of the caller's, while the others wait at the lock.
exec 9>"$WINEPREFIX/.fw-server-lock"
flock 9
if wineserver -p10 </dev/null >/dev/null 2>&1 9>&-; then
  wineboot </dev/null >/dev/null 2>&1 9>&-
else
  status=$?
  [ $status -eq 2 ] || { echo "$0: wineserver -p10 failed with status $status" >&2; exit $status; }
fi
exec 9>&-
if [ ${#paths[@]} -gt 0 ]; then
  joined=$(IFS=';'; echo "${paths[*]}")
  export WINEPATH="$joined${WINEPATH:+;$WINEPATH}"
fi
exec wine "$@"
