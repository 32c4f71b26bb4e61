#!/bin/bash
# The Pandora program under its own Xvfb (24-bit screen) with real key presses
# through xdotool, started in a scratch folder without data/.
#   xvfb_program_test.sh PROGRAM CASE [CLOSE_REQUEST_HELPER]
# CASE: escape | key_e | sigterm | sigint | black_frames | painted_frames | close_request
# GAME_PRELOAD names the libraries preloaded into the program, the frame probe
# (tests/support/frame_probe.c) among them: its journal counts the frames the
# waits below go by.
set -u

# Seconds any one wait may take: generous, as a loaded machine may need them;
# a passing run waits only as long as the program takes.
WAIT=60

SUPPORT=$(cd "$(dirname "$0")/../support" && pwd)
PROGRAM=$1
CASE=$2
CLOSE_HELPER=${3:-}
NAME=$(basename "$PROGRAM")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/fwxvfb.XXXXXX")
XPID=
TPID=

cleanup() {
  if [ -n "$TPID" ] && kill -0 "$TPID" 2>/dev/null; then
    for P in $(pgrep -P "$TPID"); do kill -KILL "$P" 2>/dev/null; done
    kill -KILL "$TPID" 2>/dev/null
  fi
  if [ -n "$XPID" ]; then
    kill "$XPID" 2>/dev/null
  fi
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
  echo "FAIL [$CASE]: $*"
  echo "--- output.log"
  cat "$WORK/run/output.log" 2>/dev/null
  echo "--- stdout"
  cat "$WORK/stdout" 2>/dev/null
  echo "--- stderr"
  cat "$WORK/stderr" 2>/dev/null
  exit 1
}

# --- The X server: a free display chosen by Xvfb itself.
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XPID=$!
END=$((SECONDS + WAIT))
while [ ! -s "$WORK/display" ] && [ $SECONDS -lt $END ] && kill -0 "$XPID" 2>/dev/null; do
  sleep 0.05
done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -1 "$WORK/display")"

# --- The program.
ARGS=()
[ "$CASE" = painted_frames ] && ARGS=(paint)
mkdir "$WORK/run"
cd "$WORK/run" || fail "no scratch folder"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
JOURNAL=$WORK/frames
# The one place the program's command line is formed. The probe holds each
# frame 10 ms, as a handheld's display would, which spares a busy machine.
# In a cross build FW_TEST_EMULATOR (qemu-user and its options) runs the
# program and hands it the preloaded libraries (the choice of
# tests/support/launch.py and FrameJournal.h).
PRELOAD_VAR=LD_PRELOAD
[ -n "${FW_TEST_EMULATOR:-}" ] && PRELOAD_VAR=QEMU_SET_ENV=LD_PRELOAD
timeout -k 2 150 env --default-signal=INT "$PRELOAD_VAR=${GAME_PRELOAD:-}" FRAME_PROBE_JOURNAL="$JOURNAL" \
  FRAME_PROBE_DELAY_MS=10 ${FW_TEST_EMULATOR:-} "$PROGRAM" "${ARGS[@]}" >"$WORK/stdout" 2>"$WORK/stderr" &
TPID=$!

W=$(timeout $WAIT xdotool search --sync --onlyvisible --classname "^${NAME}\$" 2>/dev/null | head -1)
[ -n "$W" ] || fail "no window appeared"
PID=$(pgrep -P "$TPID" | head -1)
[ -n "$PID" ] || fail "program process not found"
xdotool mousemove --window "$W" 10 10
xdotool windowfocus --sync "$W" 2>/dev/null

running() { kill -0 "$PID" 2>/dev/null; }

# The frames are counted, and waited for, by the frame counter the tests
# share (tests/support/frame_journal.py).
frames_wait() { python3 "$SUPPORT/frame_journal.py" wait "$JOURNAL" "$1" "$WAIT" "$PID"; }

# Waits until the program has shown N frames more than now, and so has read
# whatever input was sent before; fails if it ends first.
wait_more_frames() {
  local out status got want
  out=$(frames_wait "+$1")
  status=$?
  read -r got want <<<"$out"
  case $status in
    0) ;;
    1) fail "the program ended after $got frames, before showing $want" ;;
    2) fail "showed $got frames, not $want, in $WAIT s" ;;
    *) fail "the frame counter failed ($status): $out" ;;
  esac
}

# hold KEYS...: down for several frames (the program reads the keys' state
# once a frame), then up; keys that end the program are let go when it has.
hold() {
  xdotool keydown "$@"
  frames_wait +5 >/dev/null
  xdotool keyup "$@"
}

# Waits for the program to end and sets STATUS.
wait_end() {
  local end=$((SECONDS + WAIT))
  while running && [ $SECONDS -lt $end ]; do sleep 0.05; done
  running && fail "the program did not end"
  wait "$TPID"
  STATUS=$?
}

# Waits until a capture of the window has exactly one colour, EXPECTED
# ("R,G,B", as the 24-bit screen shows it) on every one of its 320 x 240 pixels.
expect_window_colour() {
  local Hist= end=$((SECONDS + WAIT))
  while [ $SECONDS -lt $end ]; do
    Hist=$(xwd -silent -id "$W" 2>/dev/null | convert xwd:- -format %c histogram:info:- 2>/dev/null | tr -d ' ')
    if [ "$(printf '%s\n' "$Hist" | grep -c .)" = 1 ] && printf '%s' "$Hist" | grep -q "^76800:($1[,)]"; then
      return 0
    fi
    sleep 0.1
  done
  fail "window is not all ($1): $Hist"
}

expect_started_log() {
  [ "$STATUS" = 0 ] || fail "exit status $STATUS, expected 0"
  printf 'Starting game\ninit screen\nhide mouse cursor\nengine init done\nenter main loop\n' >"$WORK/expected"
  cmp -s "$WORK/expected" output.log || fail "output.log is not the expected five lines"
  cmp -s output.log "$WORK/stdout" || fail "standard output does not carry the log's lines"
}

# Frames go on until a quit input: the program is still running many frames
# later.
wait_more_frames 20

case "$CASE" in
  escape)
    hold Escape
    wait_end
    expect_started_log
    ;;
  key_e)
    hold e
    wait_end
    expect_started_log
    ;;
  sigterm)
    kill -TERM "$PID"
    wait_end
    expect_started_log
    ;;
  sigint)
    kill -INT "$PID"
    wait_end
    expect_started_log
    ;;
  black_frames)
    read -r _ GEOM < <(xdotool getwindowgeometry "$W" | grep Geometry)
    [ "$GEOM" = 320x240 ] || fail "window geometry $GEOM"
    expect_window_colour 0,0,0
    hold Escape
    wait_end
    expect_started_log
    ;;
  painted_frames)
    # Magenta 0xF81F of the 16-bit screen, with the low bits dropped.
    expect_window_colour 248,0,248
    kill -TERM "$PID"
    wait_end
    expect_started_log
    ;;
  close_request)
    [ -x "$CLOSE_HELPER" ] || fail "no close-request helper"
    ${FW_TEST_EMULATOR:-} "$CLOSE_HELPER" "$W" || fail "close request not sent"
    hold Right
    hold Up Left
    ${FW_TEST_EMULATOR:-} "$CLOSE_HELPER" "$W"
    # The request is with the server once the helper is done; frames after
    # it show the program read it and went on.
    wait_more_frames 20
    running || fail "a close request or a cursor key ended the program"
    hold e
    wait_end
    expect_started_log
    ;;
  *)
    fail "unknown case"
    ;;
esac
echo "PASS [$CASE]"
