#!/usr/bin/env bash
# Makes a private 32-bit wine prefix for running the Windows build:
#   tools/wine-prefix.sh DIR
# Once per prefix: wineboot, and wine's X11 driver set unmanaged (with a
# managed window SDL_Quit waits two seconds for the window manager that is
# not there). wine's environment: tools/wine-env.sh.
set -euo pipefail
dir=$(realpath -m "$1")
if [ -f "$dir/.fw-ready" ]; then exit 0; fi
rm -rf "$dir"
export WINEPREFIX=$dir
. "$(dirname "$0")/wine-env.sh"
mkdir -p "$TMPDIR"
wineboot --init
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null
wineserver --wait
touch "$dir/.fw-ready"
