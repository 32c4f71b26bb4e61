#!/bin/bash
# Runs a command with DISPLAY set to an Xvfb of its own (24-bit screen, on a
# display Xvfb picks), and takes the server down afterwards.
#   with_xvfb.sh COMMAND [ARG...]
set -u
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fwxvfb.XXXXXX")
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XPID=$!
trap 'kill "$XPID" 2>/dev/null; wait "$XPID" 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 400); do
  [ -s "$WORK/display" ] && break
  kill -0 "$XPID" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$WORK/display" ]; then
  echo "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  exit 1
fi
export DISPLAY=":$(head -1 "$WORK/display")"
"$@"
