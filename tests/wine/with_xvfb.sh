#!/usr/bin/env bash
# Runs a command (the Windows build's ctest) with one X server for every wine
# process of the run, and ends wine's server afterwards:
#   tests/wine/with_xvfb.sh COMMAND...
# wine starts its desktop process once per prefix, on the display of the
# first program that needs it; with an X server per test, the later tests
# would find that desktop on a server already gone.
set -uo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 30 number < "$fifo" || number=""
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "Xvfb gave no display" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=:$number
"$@"
status=$?
wineserver -k 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
