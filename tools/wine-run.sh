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
if [ ${#paths[@]} -gt 0 ]; then
  joined=$(IFS=';'; echo "${paths[*]}")
  export WINEPATH="$joined${WINEPATH:+;$WINEPATH}"
fi
exec wine "$@"
