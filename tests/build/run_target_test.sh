#!/usr/bin/env bash
# make run from a fresh build folder, as a user without the test packages
# meets it: configure and build succeed, no test program is built, the game
# starts; and with no display at all make run refuses to start it.
#   run_target_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
rm -rf "$build"
# Called from within make test: its flags (SANITIZE=1 among them) stay out.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() { echo "FAIL: $*" >&2; exit 1; }

# No display: one line on stderr, a non-zero status, nothing built or started.
set +e
msg=$(env -u DISPLAY -u SDL_VIDEODRIVER make -s -C "$src" run BUILD="$build" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -ne 0 ] || fail "make run without a display exited 0"
[ "$(printf '%s\n' "$msg" | grep -c .)" -eq 1 ] || fail "expected one line, got: $msg"
case "$msg" in *"X display"*xvfb-run*) ;; *) fail "unexpected message: $msg" ;; esac
[ ! -e "$build" ] || fail "make run without a display configured or built"

# A few jobs: the rest of the suite runs beside it.
make -s -C "$src" build-run BUILD="$build" JOBS=4 \
  EXTRA_CMAKE_FLAGS="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" \
  >"$build.log" 2>&1 || { cat "$build.log"; fail "the run build failed"; }

[ -x "$build/run/game-pandora" ] || fail "game-pandora was not built"
[ -f "$build/run/data/images/floor1.bmp" ] || fail "data/ was not made"
built_tests=$(find "$build" -type f -perm -u+x \( -name '*_tests' -o -name 'game-bench' -o -name '*-empty' \) | head -n 5)
[ -z "$built_tests" ] || fail "test programs were built: $built_tests"
grep -q 'BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || fail "the suite was configured"

# The game starts from its run folder and ends on SIGTERM with a complete
# log. The log reaches the disk in 256-byte blocks: its first block shows the
# program is loading, and a quit request is only read once the loop runs.
cd "$build/run"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./game-pandora >/dev/null &
pid=$!
trap 'kill -KILL $pid 2>/dev/null || true' EXIT
for _ in $(seq 600); do
  [ "$(stat -c %s output.log 2>/dev/null || echo 0)" -ge 256 ] && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
kill -TERM $pid || fail "game-pandora ended before SIGTERM"
set +e
wait $pid
status=$?
set -e
trap - EXIT
[ "$status" -eq 0 ] || fail "game-pandora ended with status $status on SIGTERM"
[ "$(tail -n 1 output.log)" = "enter main loop" ] || fail "the log does not end with the main loop: $(tail -n 3 output.log)"
echo "make run's build needs no test package"
