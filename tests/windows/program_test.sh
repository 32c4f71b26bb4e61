#!/usr/bin/env bash
# Runs a game program, unchanged, on its own Xvfb server in a fresh working
# folder and checks it from outside: its log, its standard output, its exit
# status, and when its frames reach SDL_Flip.
#
# usage: program_test.sh CASE PROGRAM
#   keys      e does not end the program, Escape does (status 0); the log is
#             complete, in order, with CR LF line ends; nothing on stdout
#   close     a window close request does nothing (shown against a program
#             that does end on it), Escape still ends the game
#   TERM|INT  the signal ends the program cleanly: status 0, complete log
#   paced     no two frames are presented less than 17 ms apart
#   unpaced   frames are presented as fast as they are drawn
# Environment: FLIP_RECORDER (the LD_PRELOAD library), GAME_DATA (the data
# folder, linked into the working folder when it exists), CLOSE_WINDOW and
# CLOSE_CONTROL (the helpers of the close case).
set -u

SUPPORT=$(cd "$(dirname "$0")/../support" && pwd)
CASE=$1
PROG=$2
NAME=$(basename "$PROG")
LIMIT=150  # seconds any process of this test may live
# Seconds any one wait may take: generous, as a loaded machine may need them;
# a passing run waits only as long as the program takes.
WAIT=60

WORK=$(mktemp -d "${TMPDIR:-/tmp}/program_test.XXXXXX")
RUN=$WORK/run
mkdir -p "$RUN"
XVFB_PID=
GAME_PID=
OTHER_PID=

stop() {  # stop PID: TERM, then KILL if it lingers
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

cleanup() {
  stop "$GAME_PID"
  stop "$OTHER_PID"
  stop "$XVFB_PID"
  rm -rf "$WORK"
}
trap cleanup EXIT

show() {  # show FILE: its bytes, for the failure report
  echo "--- $1:"
  if [ -f "$1" ]; then od -c "$1" | head -40; else echo "(missing)"; fi
}

fail() {
  echo "FAIL ($CASE, $NAME): $*"
  show "$RUN/output.log"
  show "$WORK/stdout"
  echo "--- stderr:"; head -20 "$WORK/stderr" 2>/dev/null
  echo "--- Xvfb on ${DISPLAY:-no display}:"; head -20 "$WORK/xvfb.log" 2>/dev/null
  exit 1
}

# -noreset: otherwise the server resets whenever its last client leaves, and
# SDL's start-up closes a probe connection just before it opens its own.
start_xvfb() {
  timeout -k 2 $LIMIT Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local end=$((SECONDS + WAIT))
  while [ ! -s "$WORK/display" ] && [ $SECONDS -lt $end ] && kill -0 "$XVFB_PID" 2>/dev/null; do
    sleep 0.05
  done
  [ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -1 "$WORK/display")"
  timeout -k 1 $WAIT xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb does not answer on $DISPLAY"
}

# The recorder goes after the sanitizer's run time when the program has one,
# which must come first.
preload_for() {
  local asan
  asan=$(ldd "$1" 2>/dev/null | awk '/libasan/ { print $3; exit }')
  if [ -n "$asan" ]; then echo "$asan $FLIP_RECORDER"; else echo "$FLIP_RECORDER"; fi
}

# The one place the program's command line is formed.
start_game() {
  if [ -n "${GAME_DATA:-}" ] && [ -d "$GAME_DATA" ]; then ln -s "$GAME_DATA" "$RUN/data"; fi
  (cd "$RUN" && exec timeout -k 2 $LIMIT env --default-signal=INT \
     SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
     LD_PRELOAD="$(preload_for "$PROG")" FLIP_RECORD_FILE="$WORK/flips" \
     "$PROG" >"$WORK/stdout" 2>"$WORK/stderr") &
  GAME_PID=$!
}

# The frames are counted, and waited for, by the frame counter the tests
# share (tests/support/frame_journal.py):
# one line of the recorder's a frame.
flips_wait() { python3 "$SUPPORT/frame_journal.py" wait "$WORK/flips" "$1" "$WAIT" "$GAME_PID"; }

# Waits until the program has shown at least N frames in all: its frame loop
# runs (and has read whatever input was sent before the wait began).
wait_frames() {
  local out status got want
  out=$(flips_wait "$1")
  status=$?
  read -r got want <<<"$out"
  case $status in
    0) ;;
    1)
      wait "$GAME_PID"
      status=$?
      GAME_PID=
      fail "ended with status $status after $got frames, before showing $want (is the data folder built?)"
      ;;
    2) fail "showed $got frames, not $want, in $WAIT s" ;;
    *) fail "the frame counter failed ($status): $out" ;;
  esac
}

# Waits until the program has shown N frames more than now.
wait_more_frames() { wait_frames "+$1"; }

alive() { kill -0 "$GAME_PID" 2>/dev/null; }

# The program's own process, the child of its time-out guard.
game_process() { pgrep -P "$GAME_PID" | head -1; }

find_window() {  # find_window CLASS: the window id in WINDOW
  WINDOW=$(timeout -k 1 $WAIT xdotool search --sync --onlyvisible --classname "$1" 2>/dev/null | head -1)
  [ -n "$WINDOW" ] || fail "no window of class $1"
}

focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  xdotool mousemove --window "$1" 10 10
}

# hold KEY: down for several frames (the game reads the key's state once a
# frame), then up; a key that ends the game is let go when it has ended.
hold() {
  xdotool keydown "$1"
  flips_wait +5 >/dev/null
  xdotool keyup "$1"
}

# Waits up to S seconds for the program's end and sets STATUS.
wait_end() {
  local s=$1 end=$((SECONDS + $1))
  while alive && [ $SECONDS -lt $end ]; do sleep 0.05; done
  alive && fail "still running ${s} s later"
  wait "$GAME_PID"
  STATUS=$?
  GAME_PID=
}

check_clean_end() {
  [ "$STATUS" -eq 0 ] || fail "exit status $STATUS, not 0"
  [ -s "$WORK/stdout" ] && fail "wrote to standard output"
  check_log
}

# The log: CR LF after every line, the engine's start-up lines in order, and
# complete up to the frame loop.
check_log() {
  local log=$RUN/output.log
  [ -s "$log" ] || fail "no output.log, or an empty one"
  [ "$(tail -c 2 "$log" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the log does not end with CR LF"
  # A line feed without its carriage return, or a carriage return alone.
  [ "$(tr -cd '\n' <"$log" | wc -c)" -eq "$(grep -c $'\r$' "$log")" ] || fail "a line does not end with CR LF"
  [ "$(tr -cd '\r' <"$log" | wc -c)" -eq "$(tr -cd '\n' <"$log" | wc -c)" ] || fail "a stray CR"
  mapfile -t lines < <(tr -d '\r' <"$log")
  local want=("Starting game" "init screen" "hide mouse cursor" "engine init done")
  for i in "${!want[@]}"; do
    [ "${lines[$i]:-}" = "${want[$i]}" ] || fail "log line $((i + 1)) is \"${lines[$i]:-}\", not \"${want[$i]}\""
  done
  [ "${lines[-1]}" = "enter main loop" ] || fail "the last log line is \"${lines[-1]}\", not \"enter main loop\""
}

# Intervals between presented frames, in ms: count, minimum, median.
intervals() {
  awk 'NR > 1 { print ($1 - prev) / 1e6 } { prev = $1 }' "$WORK/flips" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print 0, 0, 0; else print NR, v[1], v[int((NR + 1) / 2)] }'
}

case "$CASE" in
  keys)
    start_xvfb
    start_game
    find_window "$NAME"
    W=$WINDOW
    focus "$W"
    wait_frames 3
    hold e
    # The frames go on after the key was let go: e ended nothing.
    wait_more_frames 20
    alive || fail "key e ended the program"
    hold Escape
    wait_end $WAIT
    check_clean_end
    ;;

  close)
    start_xvfb
    # A program that reads its events ends on the request: it gets through.
    (exec timeout -k 2 $LIMIT env SDL_VIDEODRIVER=x11 "$CLOSE_CONTROL" >/dev/null 2>&1) &
    OTHER_PID=$!
    find_window "$(basename "$CLOSE_CONTROL")"
    "$CLOSE_WINDOW" "$WINDOW" || fail "could not send the close request"
    end=$((SECONDS + WAIT))
    while kill -0 "$OTHER_PID" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.05; done
    kill -0 "$OTHER_PID" 2>/dev/null && fail "the close request did not reach SDL"
    wait "$OTHER_PID" || fail "the control program failed"
    OTHER_PID=

    start_game
    find_window "$NAME"
    W=$WINDOW
    wait_frames 3
    "$CLOSE_WINDOW" "$W" || fail "could not send the close request"
    # The request is with the server once the helper is done; the frames
    # after it show the game read it and went on.
    wait_more_frames 20
    alive || fail "the close request ended the program"
    focus "$W"
    hold Escape
    wait_end $WAIT
    check_clean_end
    ;;

  TERM | INT)
    start_xvfb
    start_game
    wait_frames 3
    PID=$(game_process)
    [ -n "$PID" ] || fail "no program process"
    kill -s "$CASE" "$PID"
    wait_end $WAIT
    check_clean_end
    ;;

  paced | unpaced)
    start_xvfb
    start_game
    wait_frames 80
    PID=$(game_process)
    kill -s TERM "$PID"
    wait_end $WAIT
    [ "$STATUS" -eq 0 ] || fail "exit status $STATUS, not 0"
    read -r count min median < <(intervals)
    echo "$NAME: $count intervals between frames, shortest $min ms, median $median ms"
    [ "$count" -ge 79 ] || fail "only $count intervals recorded"
    if [ "$CASE" = paced ]; then
      # 18 ms less the millisecond clock's granularity.
      awk -v m="$min" 'BEGIN { exit !(m >= 17) }' || fail "two frames only $min ms apart"
    else
      awk -v m="$median" 'BEGIN { exit !(m < 12) }' || fail "median interval $median ms: frames are held back"
    fi
    ;;

  *)
    echo "unknown case $CASE"
    exit 2
    ;;
esac
echo "PASS ($CASE, $NAME)"
