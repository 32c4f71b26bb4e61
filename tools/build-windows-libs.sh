#!/usr/bin/env bash
# Cross-builds the libraries the Windows program loads, for i686-w64-mingw32,
# from Debian's source packages: SDL 1.2 (SDL.dll), SDL_mixer 1.2 with MP3
# through libmad (SDL_mixer.dll, libmad linked in) and FreeType
# (libfreetype-6.dll). GoogleTest for the cross-built suite is built by the
# suite's own build (tests/wine/googletest).
#
#   tools/build-windows-libs.sh [OUT]     default: build-windows-libs
#
# Result: OUT/prefix (bin/*.dll, lib/, include/, share/licenses/). A second run
# with the same script, compiler and source package versions does nothing;
# the versions are those of the private source lists, fetched on the first
# run (FW_APT_UPDATE=1 fetches them again; a fetch that fails does so once by
# itself). FW_SOURCES_ONLY=1 stops once the sources are fetched, with no
# prefix left in OUT.
#
# The sources come through apt-get with a private configuration (its own
# sources list, state and cache under OUT/apt): the host's apt configuration
# and package state stay as they are. The deb-src entries are made from the
# host's own deb entries, so the archive is whichever the host uses.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=$(realpath -m "${1:-$ROOT/build-windows-libs}")
HOST=i686-w64-mingw32
PREFIX=$OUT/prefix
SRC=$OUT/src
A=$OUT/apt
JOBS=${JOBS:-8}
PACKAGES=(libsdl1.2 libmad sdl-mixer1.2 freetype)

command -v $HOST-gcc >/dev/null || { echo "$HOST-gcc is missing: tools/install-deps.sh windows" >&2; exit 1; }
command -v dpkg-source >/dev/null || { echo "dpkg-source is missing: tools/install-deps.sh windows" >&2; exit 1; }

# --- private apt -------------------------------------------------------------
mkdir -p "$A/lists/partial" "$A/cache/archives/partial" "$A/sources.list.d"
[ -f "$A/status" ] || : > "$A/status"
: > "$A/sources.list"
shopt -s nullglob
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >> "$A/sources.list"
done
for f in /etc/apt/sources.list.d/*.sources; do
  sed 's/^Types:.*/Types: deb-src/' "$f" > "$A/sources.list.d/$(basename "$f")"
done
shopt -u nullglob
APT_OPTS=(-o Dir::State="$A" -o Dir::State::Lists="$A/lists" -o Dir::State::status="$A/status"
  -o Dir::Cache="$A/cache" -o Dir::Etc::SourceList="$A/sources.list"
  -o Dir::Etc::SourceParts="$A/sources.list.d")
APT=(apt-get -q "${APT_OPTS[@]}" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)

# apt-get's output goes to a log, shown when it fails. A failed look-up or
# fetch (lists left by an interrupted update, or gone stale: a version the
# archive no longer has) fetches the lists again once and tries again.
APT_LOG=$OUT/apt.log
RETRY_HINT="Check that this machine reaches the archive of /etc/apt/sources.list or /etc/apt/sources.list.d/
(the deb-src entries in $A are made from its deb entries), then run this again."
updated=
# The lists are fetched whole: apt keeps a list it finds in place while the
# archive's release file is unchanged, however incomplete.
update_lists() {
  updated=1
  echo "Fetching the source package lists (apt-get's output in $APT_LOG)"
  find "$A/lists" -mindepth 1 -maxdepth 1 ! -name partial -exec rm -rf {} +
  if ! "${APT[@]}" update --error-on=any >"$APT_LOG" 2>&1; then
    cat "$APT_LOG" >&2
    printf 'The source package lists could not be fetched.\n%s\n' "$RETRY_HINT" >&2
    exit 1
  fi
}

# Which source versions are wanted now: part of the inputs that decide a rebuild.
declare -A VERSION
resolve_versions() {
  local p v
  versions=""
  for p in "${PACKAGES[@]}"; do
    v=$(apt-cache "${APT_OPTS[@]}" showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)
    [ -n "$v" ] || { missing_source=$p; return 1; }
    VERSION[$p]=$v
    versions+="$p=$v "
  done
}
no_source() {
  printf 'No source package %s in the lists, also after fetching them again.\n%s\n' "$missing_source" "$RETRY_HINT" >&2
  exit 1
}

if [ -z "$(ls "$A/lists" | grep -i sources || true)" ] || [ -n "${FW_APT_UPDATE:-}" ]; then
  update_lists
fi
if ! resolve_versions; then
  [ -z "$updated" ] || no_source
  update_lists
  resolve_versions || no_source
fi
script_sum=$(sha256sum "$0" | cut -d' ' -f1)
set_inputs() { inputs="$script_sum $($HOST-gcc --version | head -1) $versions"; }
set_inputs
if [ -f "$PREFIX/.inputs" ] && [ "$(cat "$PREFIX/.inputs")" = "$inputs" ]; then
  echo "Windows libraries in $PREFIX are up to date"
  exit 0
fi

rm -rf "$SRC" "$PREFIX"
mkdir -p "$SRC/dl" "$PREFIX"
cd "$SRC/dl"
# The versions the stamp records, not whichever apt would pick. libmad's
# Debian diff is missing from the archive; its original tarball is enough.
fetch_sources() {
  local p
  for p in "${PACKAGES[@]}"; do
    if ! "${APT[@]}" source --download-only "$p=${VERSION[$p]}" >"$SRC/dl/$p.err" 2>&1; then
      if [ "$p" = libmad ] && ls libmad_*.orig.tar.gz >/dev/null 2>&1; then continue; fi
      failed_source=$p
      return 1
    fi
  done
}
not_fetched() {
  cat "$SRC/dl/$failed_source.err" >&2
  printf 'Could not fetch the source package %s %s, also on freshly fetched lists.\n%s\n' \
    "$failed_source" "${VERSION[$failed_source]}" "$RETRY_HINT" >&2
  exit 1
}
if ! fetch_sources; then
  [ -z "$updated" ] || not_fetched
  echo "Fetching $failed_source ${VERSION[$failed_source]} failed; fetching the lists again"
  update_lists
  resolve_versions || no_source
  set_inputs
  fetch_sources || not_fetched
fi
if [ -n "${FW_SOURCES_ONLY:-}" ]; then
  echo "The sources of ${PACKAGES[*]} are in $SRC/dl"
  exit 0
fi

unpack() {  # unpack <source package> <folder name>
  local dsc
  dsc=$(ls "$SRC/dl/$1"_*.dsc | head -1)
  (cd "$SRC" && dpkg-source --no-check -x "$dsc" "$2" >/dev/null)
}

export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig
export PKG_CONFIG_PATH=
# The compiler's runtime is linked into every DLL, so none of them needs
# libgcc_s_dw2-1.dll beside it.
CC_CROSS="$HOST-gcc -static-libgcc"
CFLAGS_CROSS="-O2 -msse2 -mfpmath=sse"
licence() { mkdir -p "$PREFIX/share/licenses/$1"; cp "${@:2}" "$PREFIX/share/licenses/$1/"; }

# --- SDL 1.2 -------------------------------------------------------------------
echo "SDL 1.2"
unpack libsdl1.2 sdl
cd "$SRC/sdl"
# Debian drops -lmingw32 -lSDLmain from sdl-config's libraries with this
# patch; a Windows program needs them.
if [ -f debian/patches/dont_propagate_lpthread.diff ]; then
  patch -R -p1 -s < debian/patches/dont_propagate_lpthread.diff
fi
# The program is a console program: no stdout.txt/stderr.txt redirection.
./configure --host=$HOST --prefix="$PREFIX" CC="$CC_CROSS" CFLAGS="$CFLAGS_CROSS" \
  --enable-shared --disable-static --disable-stdio-redirect --disable-rpath \
  --disable-nasm >"$SRC/sdl.log" 2>&1
make -j"$JOBS" >>"$SRC/sdl.log" 2>&1
make install >>"$SRC/sdl.log" 2>&1
licence SDL COPYING README-SDL.txt debian/copyright

# --- libmad (static, linked into SDL_mixer.dll) ---------------------------------
echo "libmad"
mkdir -p "$SRC/mad"
tar -xzf "$SRC"/dl/libmad_*.orig.tar.gz -C "$SRC/mad" --strip-components=1
cd "$SRC/mad"
# This GCC no longer knows -fforce-mem.
sed -i 's/-fforce-mem//g' configure
./configure --host=$HOST --prefix="$PREFIX" CC="$CC_CROSS" CFLAGS="$CFLAGS_CROSS" \
  --enable-static --disable-shared --enable-fpm=intel >"$SRC/mad.log" 2>&1
make -j"$JOBS" >>"$SRC/mad.log" 2>&1
make install >>"$SRC/mad.log" 2>&1
licence libmad COPYING COPYRIGHT

# --- SDL_mixer 1.2: WAV and MP3 (libmad) ---------------------------------------
echo "SDL_mixer 1.2"
unpack sdl-mixer1.2 mixer
cd "$SRC/mixer"
./configure --host=$HOST --prefix="$PREFIX" CC="$CC_CROSS" CFLAGS="$CFLAGS_CROSS" \
  CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" \
  --with-sdl-prefix="$PREFIX" --enable-shared --disable-static \
  --enable-music-wave --enable-music-mp3-mad-gpl --disable-music-mp3 \
  --disable-music-ogg --disable-music-flac --disable-music-mod --disable-music-midi \
  --disable-music-cmd --disable-smpegtest --disable-sdltest >"$SRC/mixer.log" 2>&1
grep -q 'MP3_MAD_MUSIC' Makefile || { echo "SDL_mixer configured without libmad" >&2; exit 1; }
mkdir -p build
make -j"$JOBS" build/libSDL_mixer.la >>"$SRC/mixer.log" 2>&1
make install-hdrs install-lib >>"$SRC/mixer.log" 2>&1
licence SDL_mixer COPYING debian/copyright

# --- FreeType --------------------------------------------------------------------
echo "FreeType"
unpack freetype freetype
cd "$SRC/freetype"
./configure --host=$HOST --prefix="$PREFIX" CC="$CC_CROSS" CFLAGS="$CFLAGS_CROSS" \
  --enable-shared --disable-static --without-zlib --without-bzip2 --without-png \
  --without-harfbuzz --without-brotli >"$SRC/freetype.log" 2>&1
make -j"$JOBS" >>"$SRC/freetype.log" 2>&1
make install >>"$SRC/freetype.log" 2>&1
licence FreeType LICENSE.TXT docs/FTL.TXT debian/copyright

echo "$inputs" > "$PREFIX/.inputs"
ls "$PREFIX/bin"/*.dll
