#!/usr/bin/env bash
# tools/wine-prefix.sh on the folders it may be given, with stand-ins for
# wineboot, wine and wineserver on PATH (what is tested is which folders the
# script makes, remakes or refuses; the real wine makes the prefix of every
# make test-windows run):
#   missing, empty          a prefix is made: ready, wineboot run in it, no
#                           link of its user folders into HOME
#   foreign (three kinds)   refused with a message, non-zero, left as it was
#   a file                  refused, left as it was
#   half-made               an interrupted run's folder is made again
#   ready                   left alone, no wine run
# and tools/wine-run.sh: it starts wine only in a ready prefix (wine would
# make a missing one in HOME or anywhere), with the environment wineboot had.
#   wine_scripts_test.sh TOOLS_DIR
set -u
tools=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/wine_scripts_test.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL ($case): $*"; failures=$((failures + 1)); }

mkdir -p "$work/home"
# The stand-ins: wineboot links the user's Documents to HOME, as wine does,
# and leaves a registry file (or, with WINEBOOT_FAILS set, a half-made prefix
# and status 1); each logs its run.
bin=$work/bin
mkdir -p "$bin"
cat > "$bin/wineboot" <<'SH'
#!/bin/sh
echo "wineboot $WINEPREFIX $TMPDIR $WINEDLLOVERRIDES" >> "$STAND_IN_LOG"
[ -d "$TMPDIR" ] || exit 3
mkdir -p "$WINEPREFIX/drive_c/users/me/AppData"
ln -s "$HOME" "$WINEPREFIX/drive_c/users/me/Documents"
[ -n "${WINEBOOT_FAILS:-}" ] && { echo half > "$WINEPREFIX/drive_c/left-over"; exit 1; }
echo reg > "$WINEPREFIX/system.reg"
SH
printf '#!/bin/sh\necho "wine $WINEPREFIX $TMPDIR $WINEDLLOVERRIDES $*" >> "$STAND_IN_LOG"\n' > "$bin/wine"
# The server: the first -p starts it (status 0), later ones find it running
# (status 2), as the real one does.
cat > "$bin/wineserver" <<'SH'
#!/bin/sh
echo "wineserver $WINEPREFIX $TMPDIR $WINEDLLOVERRIDES $*" >> "$STAND_IN_LOG"
case $1 in -p*) [ -e "$STAND_IN_LOG.server" ] && exit 2; touch "$STAND_IN_LOG.server" ;; esac
exit 0
SH
chmod +x "$bin"/*

run() {  # run DIR [ENV...]: the script on DIR; sets status, out, log
  : > "$work/log"
  out=$(env PATH="$bin:$PATH" HOME="$work/home" STAND_IN_LOG="$work/log" "${@:2}" \
    bash "$tools/wine-prefix.sh" "$1" 2>&1)
  status=$?
  log=$(cat "$work/log")
}

listing() { (cd "$1" && find . | sort && cat $(find . -type f | sort)) 2>&1; }

expect_made() {  # expect_made DIR: a ready prefix, made by wineboot in DIR
  [ $status -eq 0 ] || fail "status $status: $out"
  [ -f "$1/.fw-ready" ] || fail "no ready mark"
  [ -f "$1/system.reg" ] || fail "wineboot's files are missing"
  [ -d "$1/drive_c/users/me/Documents" ] && [ ! -L "$1/drive_c/users/me/Documents" ] ||
    fail "the user's Documents is not a folder of the prefix: $(ls -l "$1/drive_c/users/me")"
  [ -z "$(ls -A "$work/home")" ] || fail "HOME got files: $(ls -A "$work/home")"
  case "$log" in
    "wineboot $1 $1/"*winemenubuilder.exe=d*) ;;
    *) fail "wineboot not run in $1 with TMPDIR in it and no menu builder: $log" ;;
  esac
}

expect_refused() {  # expect_refused DIR BEFORE: non-zero, said so, untouched
  [ $status -ne 0 ] || fail "status 0 for a folder it must not touch"
  [[ "$out" == *"$1"*"not touching it"* ]] || fail "no message naming $1: $out"
  [ -z "$log" ] || fail "wine ran: $log"
  [ "$(listing "$1")" = "$2" ] || fail "the folder changed: $(listing "$1")"
}

case=missing
run "$work/missing/prefix"
expect_made "$work/missing/prefix"

case=empty
mkdir "$work/empty"
run "$work/empty"
expect_made "$work/empty"
boot_env=$(head -1 <<< "$log")
boot_env=${boot_env#wineboot }

# Foreign folders: visible files, only a hidden one, an old prefix of wine's
# own (or of this script before it marked its prefixes).
for case in foreign-files foreign-hidden foreign-wine-prefix; do
  d=$work/$case
  mkdir -p "$d/sub"
  case $case in
    foreign-files) echo precious > "$d/sub/notes.txt"; echo x > "$d/a" ;;
    foreign-hidden) rmdir "$d/sub"; echo secret > "$d/.profile" ;;
    foreign-wine-prefix) echo reg > "$d/system.reg"; echo 1 > "$d/.update-timestamp" ;;
  esac
  before=$(listing "$d")
  run "$d"
  expect_refused "$d" "$before"
done

case=a-file
echo precious > "$work/file"
run "$work/file"
[ $status -ne 0 ] || fail "status 0 for a file"
[[ "$out" == *"$work/file"*"not touching it"* ]] || fail "no message naming it: $out"
[ "$(cat "$work/file")" = precious ] || fail "the file changed"

case=half-made
run "$work/half" WINEBOOT_FAILS=1
[ $status -ne 0 ] || fail "a failed wineboot gave status 0"
[ ! -f "$work/half/.fw-ready" ] || fail "ready mark after a failed wineboot"
run "$work/half"
expect_made "$work/half"
[ ! -e "$work/half/drive_c/left-over" ] || fail "made again over the half-made one, not afresh"
[[ "$out" == *"half-made"* ]] || fail "remaking it was not said: $out"

case=ready
before=$(listing "$work/empty")
run "$work/empty"
[ $status -eq 0 ] || fail "status $status: $out"
[ -z "$log" ] || fail "wine ran on a ready prefix: $log"
[ "$(listing "$work/empty")" = "$before" ] || fail "the ready prefix changed"

# wine-run.sh: unset, missing, not ready, then the ready prefix.
for case in run-unset run-missing run-half-made run-ready run-ready-again; do
  unset prefix
  case $case in
    run-missing) prefix=$work/nowhere ;;
    run-half-made) prefix=$work/unready; mkdir -p "$prefix"; touch "$prefix/.fw-wine-prefix" ;;
    run-ready*) prefix=$work/empty ;;
  esac
  : > "$work/log"
  out=$(env -u WINEPREFIX PATH="$bin:$PATH" STAND_IN_LOG="$work/log" ${prefix:+"WINEPREFIX=$prefix"} \
    bash "$tools/wine-run.sh" prog.exe 2>&1)
  status=$?
  log=$(cat "$work/log")
  if [[ $case == run-ready* ]]; then
    [ $status -eq 0 ] || fail "status $status: $out"
    # A server that outlives the program, then the program; the run that
    # starts the server starts wine's services too; all as wineboot was run.
    want="wineserver $boot_env -p10"$'\n'
    [ $case = run-ready ] && want+="wineboot $boot_env"$'\n'
    want+="wine $boot_env prog.exe"
    [ "$log" = "$want" ] || fail "wine not run as wineboot was ($boot_env): $log"
  else
    [ $status -ne 0 ] || fail "status 0"
    [[ "$out" == *WINEPREFIX* || "$out" == *"no wine prefix"* ]] || fail "no message: $out"
    [ -z "$log" ] || fail "wine ran: $log"
  fi
done
case=run-missing
[ ! -e "$work/nowhere" ] || fail "wine-run.sh made the missing prefix's folder"

[ $failures -eq 0 ] && echo ok
[ $failures -eq 0 ]
