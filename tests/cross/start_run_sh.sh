#!/usr/bin/env bash
# Starts a packaged ARM program through the package's own run.sh, as a user
# does, in the test's working folder. This machine cannot execute ARM
# programs by themselves, so run.sh is read by bash with its exec put behind
# qemu; everything else in it runs as written.
#   start_run_sh.sh CPU HOW PROGRAM [ARG...]
# PROGRAM is the packaged program (dist/game-foo-arch/game-foo). The package
# is laid out again in "the game/" of the working folder (the folder name
# holds a space), with the package's run.sh copied and its other files
# linked, and the working folder's data/ as its data; the program's
# output.log is linked back into the working folder, where the tests read it.
# HOW is how run.sh is reached:
#   other-cwd      by its absolute path from another folder
#   link           through an absolute link in another folder, by a relative path
#   relative-link  through a relative link, from the link's folder
#   link-to-link   through a relative link to a relative link in another folder
#   empty-root     by its absolute path from another folder, with the program
#                  in a root of its own that holds only the package, the
#                  test's folder, a static qemu-arm (FW_QEMU_STATIC), /dev,
#                  /proc and the X sockets, and the libraries the test
#                  preloads; FW_EMPTY_ROOT_ASOUND, if set, is copied to the
#                  root's /etc/asound.conf
if [ $# -lt 3 ]; then
  echo "usage: $0 CPU HOW PROGRAM [ARG...]" >&2
  exit 2
fi

# The empty root's mounts live in a mount namespace of this process alone,
# so they end with it.
source "$(dirname "$0")/empty_root_ns.sh"
if [ "$2" = empty-root ] && [ -z "${FW_IN_EMPTY_ROOT_NS:-}" ]; then
  empty_root_ns || { echo "$0: no mount namespace: $why" >&2; exit 1; }
  FW_IN_EMPTY_ROOT_NS=1 exec $ns bash "$0" "$@"
fi
unset FW_IN_EMPTY_ROOT_NS

cpu=$1
how=$2
program=$3
shift 3
pkg=$(cd "$(dirname "$program")" && pwd -P) || exit 1
name=$(basename "$program")
work=$PWD
view="$work/the game"

mkdir "$view" || exit 1
for f in "$pkg"/*; do
  case "$(basename "$f")" in
    run.sh) cp "$f" "$view/run.sh" ;;
    data) ln -s ../data "$view/data" ;;
    *) ln -s "$f" "$view/" ;;
  esac
done
ln -s "the game/output.log" "$work/output.log"

emulator=(qemu-arm -cpu "$cpu")
case "$how" in
  other-cwd | empty-root)
    mkdir "$work/elsewhere" && cd "$work/elsewhere" || exit 1
    invoke="$view/run.sh"
    ;;
  link)
    mkdir "$work/bin" && ln -s "$view/run.sh" "$work/bin/$name" || exit 1
    invoke="bin/$name"
    ;;
  relative-link)
    mkdir "$work/desktop" && ln -s "../the game/run.sh" "$work/desktop/$name" || exit 1
    cd "$work/desktop" || exit 1
    invoke="./$name"
    ;;
  link-to-link)
    # Each relative target is taken from its own link's folder: from the
    # first link's folder the second's would lead out of the working folder.
    mkdir -p "$work/bin" "$work/launcher/games" || exit 1
    ln -s "../launcher/games/$name" "$work/bin/$name" || exit 1
    ln -s "../../the game/run.sh" "$work/launcher/games/$name" || exit 1
    invoke="bin/$name"
    ;;
  *)
    echo "$0: no way to start run.sh called $how" >&2
    exit 2
    ;;
esac

if [ "$how" = empty-root ]; then
  root="$work/root"
  # Each path is mounted at the same place inside the root, so that the
  # package's links, the test's absolute paths and the preloaded libraries
  # hold there as they do outside.
  bind() {
    if [ -d "$1" ]; then mkdir -p "$root$1"; else mkdir -p "$root$(dirname "$1")" && : > "$root$1"; fi &&
      mount --bind "$1" "$root$1"
  }
  rbind() { mkdir -p "$root$1" && mount --rbind "$1" "$root$1"; }
  mkdir -p "$root" && private_tmpfs "$root" || exit 1
  : > "$root/qemu-arm-static" && mount --bind "$FW_QEMU_STATIC" "$root/qemu-arm-static" || exit 1
  rbind /dev && rbind /proc && bind "$pkg" && bind "$work" || exit 1
  if [ -d /tmp/.X11-unix ]; then bind /tmp/.X11-unix || exit 1; fi
  # QEMU_SET_ENV=LD_PRELOAD=lib1 lib2,...: qemu's list of variables for the
  # program.
  preload=${QEMU_SET_ENV#*LD_PRELOAD=}
  if [ "$preload" != "${QEMU_SET_ENV:-}" ]; then
    for lib in ${preload%%,*}; do bind "$lib" || exit 1; done
  fi
  if [ -n "${FW_EMPTY_ROOT_ASOUND:-}" ]; then
    mkdir -p "$root/etc" && cp "$FW_EMPTY_ROOT_ASOUND" "$root/etc/asound.conf" || exit 1
  fi
  # The root has no shell: run.sh is read here, and only what it starts
  # runs in the root, from the folder run.sh went to. The kernel version
  # reported is the oldest the bundled C library is built for.
  exec() { command exec unshare --root="$root" --wd="$PWD" /qemu-arm-static -cpu "$cpu" -r 3.2.0 "$@"; }
else
  exec() { command exec "${emulator[@]}" "$@"; }
fi

# As a shell started on run.sh would: $0 is the path it was started by.
BASH_ARGV0=$invoke
. "$invoke" "$@"
