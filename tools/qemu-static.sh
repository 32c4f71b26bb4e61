#!/usr/bin/env bash
# Unpacks Debian's static qemu-arm (from qemu-user-static) for the tests that
# start a package in an empty root, without installing the package:
# installing it would register binfmt handlers on the build machine.
#   tools/qemu-static.sh DIR     makes DIR/qemu-arm-static; kept once made
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$1
pkg=qemu-user-static
[ -x "$dir/qemu-arm-static" ] && exit 0

mkdir -p "$dir"
dir=$(realpath "$dir")
work=$(mktemp -d "$dir/download.XXXXXX")
trap 'rm -rf "$work"' EXIT
download() { (cd "$work" && apt-get download -qq "$pkg" 2>"$work/errors"); }
if ! download; then
  # A machine whose package lists are missing or stale: update them once.
  echo "Updating the package lists to download $pkg"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  download || { cat "$work/errors" >&2; echo "could not download $pkg" >&2; exit 1; }
fi
debs=("$work/${pkg}_"*.deb)
dpkg-deb --fsys-tarfile "${debs[0]}" | tar -x -O ./usr/bin/qemu-arm-static > "$work/qemu-arm-static"
chmod +x "$work/qemu-arm-static"
mv "$work/qemu-arm-static" "$dir/qemu-arm-static"
echo "$dir/qemu-arm-static: $(basename "${debs[0]}")"
