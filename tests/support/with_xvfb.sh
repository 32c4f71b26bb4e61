#!/usr/bin/env bash
# Runs a command with DISPLAY set to an X server of its own (a 24-bit screen
# on a display Xvfb picks) and takes the server down afterwards, also when the
# script itself is stopped; the command's status is the script's.
#   tests/support/with_xvfb.sh COMMAND [ARG...]
set -uo pipefail
work=$(mktemp -d "${TMPDIR:-/tmp}/fwxvfb.XXXXXX") || exit 1
xvfb=
cleanup() {
  [ -n "$xvfb" ] && { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkfifo "$work/display"
Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset 4>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 60 number < "$work/display" || number=""
if [ -z "$number" ]; then
  echo "Xvfb gave no display" >&2
  exit 1
fi
export DISPLAY=:$number
"$@"
