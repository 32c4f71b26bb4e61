#!/usr/bin/env bash
# Makes a private sysroot of Debian's ARM libraries for a cross build:
#   tools/make-sysroot.sh armel|armhf DIR
# The packages are downloaded with an apt state of our own (DIR.apt, beside
# the sysroot) and unpacked with dpkg-deb, so the host's package state and
# architectures stay as they are. A sysroot whose stamp matches the package
# list is reused as it is.
set -euo pipefail

usage() { echo "usage: $0 armel|armhf DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
arch=$1
source "$(dirname "$0")/arm-arch.sh"
arm_arch "$arch" || usage
mkdir -p "$(dirname "$2")"
sysroot=$(realpath -m "$2")
state=$sysroot.apt

# What the programs, the suite and the test helpers link against; apt adds
# what these need (libc, libstdc++, X11, ALSA, PulseAudio, the codecs).
packages=(
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  libstdc++-12-dev libgtest-dev libx11-dev
)

# The stamp names the architecture, the package list and this script: a
# change to any of them makes a new sysroot.
stamp=$({ echo "$arch"; printf '%s\n' "${packages[@]}"; cat "$0" "$(dirname "$0")/arm-arch.sh"; } | sha256sum | cut -d' ' -f1)
if [ -f "$sysroot/.sysroot-stamp" ] && [ "$(cat "$sysroot/.sysroot-stamp")" = "$stamp" ]; then
  echo "sysroot $sysroot is up to date"
  exit 0
fi

echo "Making the $arch sysroot in $sysroot"
mkdir -p "$state/lists/partial" "$state/cache/archives/partial"
: > "$state/status"
apt_opts=(
  -o "APT::Architecture=$arch" -o "APT::Architectures=$arch"
  -o "Dir::State=$state" -o "Dir::State::Lists=$state/lists"
  -o "Dir::State::status=$state/status" -o "Dir::Cache=$state/cache"
  -o Debug::NoLocking=1 -o APT::Get::List-Cleanup=0
  # run as root, apt would download as _apt, who cannot write into this tree
  -o APT::Sandbox::User=root
)
apt-get "${apt_opts[@]}" -qq update
apt-get "${apt_opts[@]}" -qq -y --download-only --no-install-recommends install "${packages[@]}"
# Only the packages of this list: the archive keeps earlier downloads for
# reuse, which may include those of an earlier list.
apt-get "${apt_opts[@]}" -s -y --no-install-recommends install "${packages[@]}" |
  sed -n 's/^Inst \([^ ]*\) (\([^ ]*\) .*/\1 \2/p' |
  while read -r pkg version; do
    debs=("$state/cache/archives/${pkg}_${version//:/%3a}_"*.deb)
    [ -f "${debs[0]}" ] || { echo "$pkg $version was not downloaded" >&2; exit 1; }
    basename "${debs[0]}"
  done > "$state/wanted"
[ -s "$state/wanted" ] || { echo "no packages to unpack" >&2; exit 1; }

rm -rf "$sysroot"
mkdir -p "$sysroot"
mkdir "$sysroot/.files"
# Each package's files, listed in .files/PACKAGE.list (the packager looks up
# a library's licence there).
unpack() {
  dpkg-deb -x "$1" "$2"
  dpkg-deb -c "$1" | awk '{ print $6 }' > "$2/.files/$(dpkg-deb -f "$1" Package).list"
}
export -f unpack
(cd "$state/cache/archives" && xargs -P 8 -I{} bash -c 'unpack "$1" "$2"' _ {} "$sysroot" < "$state/wanted")

# Absolute links point into the build machine's root; make them relative
# so they resolve inside the sysroot (and in a copy of it).
find "$sysroot" -type l -lname '/*' -print0 |
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    # -s: the target may itself be a link not yet rewritten, which would
    # lead out into the build machine's root.
    ln -sfn "$(realpath -s -m --relative-to="$(dirname "$link")" "$sysroot$target")" "$link"
  done

# A sysroot without the loader or the pkg-config files would only fail later.
[ -e "$sysroot/lib/$loader" ] || { echo "no lib/$loader in the sysroot" >&2; exit 1; }
[ -d "$sysroot/usr/lib/$triplet/pkgconfig" ] || { echo "no pkg-config files in the sysroot" >&2; exit 1; }

echo "$stamp" > "$sysroot/.sysroot-stamp"
echo "sysroot $sysroot: $(wc -l < "$state/wanted") packages, $(du -sh "$sysroot" | cut -f1)"
