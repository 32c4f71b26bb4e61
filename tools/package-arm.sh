#!/usr/bin/env bash
# Packages a cross-built handheld program with everything it needs to start
# on an ARM Linux that has none of its libraries:
#   tools/package-arm.sh armel|armhf BUILD_DIR SYSROOT DIST_DIR
# Makes DIST_DIR/game-<flavour>-<arch>/ (the program, data/, lib/ with the
# dynamic loader and every library, alsa/ with the sound library's
# configuration, run.sh, licences/) and its .tar.gz.
set -euo pipefail

usage() { echo "usage: $0 armel|armhf BUILD_DIR SYSROOT DIST_DIR" >&2; exit 2; }
[ $# -eq 4 ] || usage
arch=$1
build=$(realpath "$2")
sysroot=$(realpath "$3")
dist=$4
source "$(dirname "$0")/arm-arch.sh"
arm_arch "$arch" || usage
program=game-$flavour
name=$program-$arch
pkg=$dist/$name
[ -x "$build/run/$program" ] || { echo "no $build/run/$program: build it first" >&2; exit 1; }
[ -f "$build/run/data/images/floor1.bmp" ] || { echo "no data/ in $build/run: build the assets first" >&2; exit 1; }
[ -d "$sysroot/.files" ] || { echo "$sysroot has no file lists: make it with tools/make-sysroot.sh" >&2; exit 1; }

rm -rf "$pkg" "$pkg.tar.gz"
mkdir -p "$pkg/lib" "$pkg/licences"
"$triplet-strip" -o "$pkg/$program" "$build/run/$program"
cp -r "$build/run/data" "$pkg/data"

libdirs=("lib/$triplet" "usr/lib/$triplet" lib usr/lib)

# The path under the sysroot of the library with this name, as the loader
# would find it there.
find_lib() {
  local d
  for d in "${libdirs[@]}" "${@:2}"; do
    if [ -e "$sysroot/$d/$1" ]; then
      echo "$d/$1"
      return 0
    fi
  done
  return 1
}

needed() { "$triplet-readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
# The folders a library's RUNPATH or RPATH adds to the search (PulseAudio
# keeps its common library in one), as paths under the sysroot.
runpath() {
  "$triplet-readelf" -d "$1" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]/\1/p' | tr ':' '\n' | sed 's#^/##'
}

# Everything the program needs, and what that needs in turn. Debian's SDL
# links its X11, ALSA, PulseAudio and libcaca drivers' libraries; any library
# it would open by name at run time is added too, except OpenGL, which the
# game never asks for.
declare -A seen=()
extra=()
queue=($(needed "$pkg/$program"))
for so in $(strings -a "$sysroot/$(find_lib libSDL-1.2.so.0)" | grep -E '^lib[A-Za-z0-9_+.-]*\.so\.[0-9]+$' | sort -u); do
  case "$so" in libGL.so.*) continue ;; esac
  find_lib "$so" >/dev/null && queue+=("$so")
done
queue+=("$loader")
paths=()
while [ ${#queue[@]} -gt 0 ]; do
  so=${queue[0]}
  queue=("${queue[@]:1}")
  [ -n "${seen[$so]:-}" ] && continue
  seen[$so]=1
  path=$(find_lib "$so" "${extra[@]}") || { echo "$so, needed by $program, is not in the sysroot" >&2; exit 1; }
  paths+=("$path")
  cp -L "$sysroot/$path" "$pkg/lib/$so"
  queue+=($(needed "$pkg/lib/$so"))
  extra+=($(runpath "$pkg/lib/$so"))
done

# The licence of every Debian package a bundled file comes from.
declare -A debs=()
for path in "${paths[@]}"; do
  real=$(realpath --relative-to="$sysroot" "$sysroot/$path")
  owners=$(grep -lxF -e "./$path" -e "./$real" "$sysroot"/.files/*.list) ||
    { echo "no package of the sysroot owns $path" >&2; exit 1; }
  for list in $owners; do debs[$(basename "$list" .list)]=1; done
done
# libasound reads its configuration (what "default" and the other PCM names
# mean, and where the system's own settings are) from data files of its own
# version; the device's may be another version's or none at all. The package
# brings the bundled library's, which still load /etc/asound.conf and
# ~/.asoundrc.
if [ -n "${seen[libasound.so.2]:-}" ]; then
  alsa_list=$sysroot/.files/libasound2-data.list
  [ -f "$alsa_list" ] || { echo "no libasound2-data in the sysroot for the bundled libasound" >&2; exit 1; }
  while read -r f; do
    case "$f" in ./usr/share/alsa/?*) ;; *) continue ;; esac
    [ -f "$sysroot/$f" ] || continue
    rel=${f#./usr/share/alsa/}
    mkdir -p "$pkg/alsa/$(dirname "$rel")"
    cp "$sysroot/$f" "$pkg/alsa/$rel"
  done < "$alsa_list"
  [ -f "$pkg/alsa/alsa.conf" ] || { echo "libasound2-data brought no alsa.conf" >&2; exit 1; }
  debs[libasound2-data]=1
fi
for deb in "${!debs[@]}"; do
  copyright=$sysroot/usr/share/doc/$deb/copyright
  [ -f "$copyright" ] || { echo "no licence text for $deb" >&2; exit 1; }
  cp "$copyright" "$pkg/licences/$deb.copyright"
done
cp "$build/run/data/font/LICENSE" "$pkg/licences/fonts-liberation.copyright"

# run.sh follows the links that lead to it one by one, as a handheld's
# busybox may have no readlink -f, and keeps to POSIX sh.
sed -e "s/@PROGRAM@/$program/g" -e "s/@LOADER@/$loader/g" > "$pkg/run.sh" <<'EOF'
#!/bin/sh
# Starts @PROGRAM@ from this folder, also through a link or from another
# folder, with the loader and libraries in lib/ and the sound library's
# configuration in alsa/, whatever the system has. Through the loader the
# program's name is the loader's, so the window class is set to the program's.
self=$0
while [ -L "$self" ]; do
  target=$(readlink "$self") || exit 1
  case $target in
    /*) self=$target ;;
    *) self=$(dirname "$self")/$target ;;
  esac
done
cd -P "$(dirname "$self")" || exit 1
SDL_VIDEO_X11_WMCLASS=${SDL_VIDEO_X11_WMCLASS:-@PROGRAM@}
# libasound splits its list of configuration files at spaces and colons, so
# the first is named from here; the folder it reads the rest from may hold
# any. It finds its own hooks by the name it was loaded by, which must be
# absolute.
ALSA_CONFIG_PATH=alsa/alsa.conf
ALSA_CONFIG_DIR=$PWD/alsa
export SDL_VIDEO_X11_WMCLASS ALSA_CONFIG_PATH ALSA_CONFIG_DIR
exec ./lib/@LOADER@ --library-path "$PWD/lib" ./@PROGRAM@ "$@"
EOF
chmod +x "$pkg/run.sh"

tar -C "$dist" --sort=name --owner=0 --group=0 --numeric-owner -czf "$pkg.tar.gz" "$name"
echo "$pkg: ${#paths[@]} libraries, $(du -sh "$pkg" | cut -f1); $pkg.tar.gz $(du -h "$pkg.tar.gz" | cut -f1)"
