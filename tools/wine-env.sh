# wine's environment for the Windows build, sourced by tools/wine-prefix.sh
# and tools/wine-run.sh so that every wine process of a prefix agrees on it.
# WINEPREFIX must be set. wine is kept from writing anything outside the
# prefix:
# - winemenubuilder is off: wineboot would otherwise put menu entries, MIME
#   types and desktop files into ~/.config and ~/.local/share;
# - TMPDIR is a folder of the prefix: Debian's wineserver makes its socket
#   folder (wine-XXXXXX, named in the prefix's wineserver file) in TMPDIR and
#   never removes it. Every process of a prefix must see the same TMPDIR, or
#   they would not find each other's server.
# No Mono or Gecko installers: the programs need neither.
if [ -z "${WINEPREFIX:-}" ]; then
  echo "WINEPREFIX is not set (make test-windows sets it; tools/wine-prefix.sh makes a prefix)" >&2
  exit 2
fi
WINEPREFIX=$(realpath -m "$WINEPREFIX")
export WINEPREFIX WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export TMPDIR=$WINEPREFIX/tmp
