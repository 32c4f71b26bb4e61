#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own (a 24-bit screen
# on a display Xvfb picks) and takes the server down afterwards; the
# command's status is the script's.
#   tests/support/with_xvfb.sh COMMAND [ARG...]
set -uo pipefail
fifo=$(mktemp -u "${TMPDIR:-/tmp}/fwxvfb.XXXXXX")
mkfifo "$fifo"
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset 4>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 60 number < "$fifo" || number=""
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "Xvfb gave no display" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=:$number
"$@"
status=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $status
