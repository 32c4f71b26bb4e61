#!/usr/bin/env bash
# How tools/build-windows-libs.sh fetches Debian's sources when its private
# source lists are not what the archive has: lists an interrupted update left
# without a package, lists gone stale (a version whose files the archive no
# longer has), and an archive that cannot be reached. It runs on a copy of
# the lists of a finished build, up to the fetched sources only
# (FW_SOURCES_ONLY), and needs the archive the host's apt uses.
#   windows_libs_fetch_test.sh CASE LIBS_DIR SCRATCH
# CASE: incomplete | stale | unreachable
set -euo pipefail
case_=$1
libs=$(realpath "$2")
scratch=$(realpath -m "$3")
script=$(dirname "$0")/../../tools/build-windows-libs.sh

fail() { echo "FAIL [$case_]: $*"; echo "--- output:"; cat "$scratch.out" 2>/dev/null; exit 1; }

rm -rf "$scratch" "$scratch.out"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/apt"
cp -r "$libs/apt/lists" "$scratch/apt/"
main=$(ls "$scratch"/apt/lists/*_bookworm_main_source_Sources* 2>/dev/null | head -n 1)
[ -n "$main" ] || fail "no main source list in $libs/apt/lists"
# The list as text (apt reads it uncompressed as well).
/usr/lib/apt/apt-helper cat-file "$main" >"$scratch/Sources"
rm "$main"
main=${main%.lz4}
main=${main%.gz}
main=${main%.xz}

# edit AWK_PROGRAM: the main list rewritten, one stanza a record.
edit() { awk 'BEGIN { RS = ""; ORS = "\n\n" } '"$1" "$scratch/Sources" >"$main"; }
# SDL's stanza naming a version (and files) the archive does not have.
stale='/^Package: libsdl1\.2\n/ { gsub(/1\.2\.15\+dfsg2-[0-9]+/, "1.2.15+dfsg2-0fw1") } { print }'

environment=()
case "$case_" in
  incomplete) edit '!/^Package: libmad\n/' ;;
  stale) edit "$stale" ;;
  unreachable)
    edit "$stale"
    # Every download through a proxy on a closed port of this machine; the
    # host's own settings, read after this file, are left out.
    printf '%s\n' 'Acquire::http::Proxy "http://127.0.0.1:9/";' 'Acquire::https::Proxy "http://127.0.0.1:9/";' \
      'Dir::Etc::parts "/nonexistent";' 'Dir::Etc::main "/dev/null";' >"$scratch/apt.conf"
    environment=(APT_CONFIG="$scratch/apt.conf")
    ;;
  *) fail "unknown case" ;;
esac

set +e
env "${environment[@]}" FW_SOURCES_ONLY=1 bash "$script" "$scratch" >"$scratch.out" 2>&1
status=$?
set -e
out=$(cat "$scratch.out")

case "$case_" in
  incomplete | stale)
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ "$(grep -c 'Fetching the source package lists' <<<"$out")" -eq 1 ] || fail "the lists were not fetched again once"
    if [ "$case_" = stale ]; then
      grep -q 'Fetching libsdl1.2 1.2.15+dfsg2-0fw1 failed; fetching the lists again' <<<"$out" ||
        fail "the failed fetch is not reported"
    fi
    for p in libsdl1.2 sdl-mixer1.2 freetype; do
      ls "$scratch/src/dl/${p}_"*.dsc >/dev/null 2>&1 || fail "no sources of $p"
    done
    ls "$scratch/src/dl/libmad_"*.orig.tar.gz >/dev/null 2>&1 || fail "no sources of libmad"
    ls "$scratch/src/dl/libsdl1.2_"*0fw1* >/dev/null 2>&1 && fail "the stale version was fetched"
    [ ! -e "$scratch/prefix/.inputs" ] || fail "a prefix was stamped"
    ;;
  unreachable)
    [ "$status" -ne 0 ] || fail "exit status 0"
    grep -q 'Fetching libsdl1.2 1.2.15+dfsg2-0fw1 failed; fetching the lists again' <<<"$out" ||
      fail "the failed fetch is not reported"
    # apt's own words, and what to do.
    grep -q '127.0.0.1' <<<"$out" || fail "apt-get's output is not shown"
    grep -q 'Check that this machine reaches the archive' <<<"$out" || fail "no advice"
    grep -q 'then run this again' <<<"$out" || fail "no advice"
    ;;
esac
rm -f "$scratch.out"
echo "PASS [$case_]"
