#!/usr/bin/env bash
# Makes a private 32-bit wine prefix for running the Windows build:
#   tools/wine-prefix.sh DIR
# Once per prefix: wineboot, and wine's X11 driver set unmanaged (with a
# managed window SDL_Quit waits two seconds for the window manager that is
# not there); wine's environment: tools/wine-env.sh.
# DIR must be missing, empty, or a prefix this script made: a prefix it left
# half-made (interrupted) is made again; any other folder with files in it is
# refused, as a mistyped DIR must not lose them.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$(realpath -m "$1")
ready=$dir/.fw-ready
# Written before wine touches the folder: the folder is ours from then on.
mark=$dir/.fw-wine-prefix
if [ -f "$ready" ]; then exit 0; fi
if [ -e "$dir" ]; then
  if [ ! -d "$dir" ]; then
    echo "$0: $dir is not a folder; not touching it" >&2
    exit 1
  elif [ -f "$mark" ]; then
    echo "$0: $dir is a prefix left half-made; making it again" >&2
    rm -rf "$dir"
  elif [ -n "$(ls -A "$dir")" ]; then
    echo "$0: $dir holds files and is no wine prefix made by this script; not touching it" \
      "(name another folder, or remove this one yourself)" >&2
    exit 1
  fi
fi
mkdir -p "$dir"
touch "$mark"
export WINEPREFIX=$dir
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$TMPDIR"
wineboot --init
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wineserver --wait
# wineboot links the Windows user's Desktop, Documents and the like to HOME:
# plain folders instead, so what a program saves there stays in the prefix.
for link in "$dir"/drive_c/users/*/*; do
  if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done
touch "$ready"
