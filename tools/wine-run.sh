#!/usr/bin/env bash
# Runs a Windows program under wine, as CTest does for the Windows build:
#   tools/wine-run.sh [--path DIR]... [--] PROGRAM.exe [ARGS...]
# Each DIR goes on wine's DLL search path. wine's own messages are off unless
# WINEDEBUG says otherwise; the prefix is WINEPREFIX (tools/wine-prefix.sh
# makes one).
set -euo pipefail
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
export WINEDEBUG=${WINEDEBUG:--all}
exec wine "$@"
