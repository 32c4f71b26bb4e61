#!/usr/bin/env bash
# make run from a fresh build folder, as a user without the test packages
# meets it: configure and build succeed, no test program is built, the game
# starts; and with no display, or one that no server answers, make run
# refuses in one line before it builds.
#   run_target_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
rm -rf "$build"
# Called from within make test: its flags (SANITIZE=1 among them) stay out.
unset MAKEFLAGS MFLAGS MAKELEVEL

fail() { echo "FAIL: $*" >&2; exit 1; }

# A display number no X server serves: no socket in the file system or in
# the abstract namespace.
free_display() {
  local n
  for n in $(seq 1000 1999); do
    [ -e "/tmp/.X11-unix/X$n" ] && continue
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
    echo ":$n"
    return
  done
  fail "no free display number"
}
dead_display=$(free_display)

# A PATH without xvfb-run: only what make's own checks call.
nobin=$build.nobin
rm -rf "$nobin"
mkdir -p "$nobin"
ln -s "$(command -v id)" "$nobin/id"
make_program=$(command -v make)
timeout_program=$(command -v timeout)
trap 'rm -rf "$nobin"' EXIT

# Where make run cannot show the game: one line on stderr about the X
# display that names a command that works here, a non-zero status, nothing
# built or started.
#   name | environment | what the line must hold besides "X display"
refusals=(
  "no display|PATH=$PATH|'xvfb-run make run'"
  "no display, no xvfb-run|PATH=$nobin|'bash tools/install-deps.sh xvfb && xvfb-run make run'"
  "a display no server answers|PATH=$PATH DISPLAY=$dead_display|Cannot open the X display '$dead_display'"
)
for entry in "${refusals[@]}"; do
  IFS='|' read -r name environment want <<<"$entry"
  set +e
  # shellcheck disable=SC2086 # the environment is a list of words
  msg=$(env -u DISPLAY -u SDL_VIDEODRIVER $environment "$timeout_program" -k 5 300 "$make_program" -s -C "$src" run \
    BUILD="$build" 2>&1 >/dev/null)
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "$name: make run exited 0"
  [ "$status" -ne 124 ] || fail "$name: make run was still running after 300 s"
  [ "$(printf '%s\n' "$msg" | grep -c .)" -eq 1 ] || fail "$name: expected one line, got: $(printf '%s' "$msg" | head -c 2000)"
  [[ "$msg" == *"X display"* && "$msg" == *"$want"* ]] || fail "$name: unexpected message: $msg"
  [ ! -e "$build" ] || fail "$name: make run configured or built"
done
rm -rf "$nobin"
trap - EXIT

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
