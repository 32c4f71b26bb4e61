#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing.
#   tools/install-deps.sh run    what building and running the game needs
#   tools/install-deps.sh test   the same plus the test and benchmark tools
#   tools/install-deps.sh arm    what building the ARM packages needs: the run
#                                set, the cross compilers and qemu-user (the
#                                ARM libraries go into a private sysroot)
#   tools/install-deps.sh windows  the test set plus the Windows cross build:
#                                MinGW-w64, wine (32-bit, adds the i386
#                                architecture), dpkg-source, zip
#   tools/install-deps.sh test arm   several sets at once; test and arm
#                                together add what the ARM package tests need
set -euo pipefail

RUN_PACKAGES=(
  g++ make cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  fonts-liberation lame
)
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick sox python3 valgrind
)

ARM_PACKAGES=(
  g++-arm-linux-gnueabi g++-arm-linux-gnueabihf qemu-user
)
# The ARM packages' tests: unshare and mount for the empty root, shellcheck
# for run.sh.
TEST_ARM_PACKAGES=(util-linux mount shellcheck)
# googletest: the sources the cross build compiles for Windows;
# libsdl-image1.2-dev/libsdl-ttf2.0-dev (in RUN_PACKAGES): the headers of the
# Windows stand-ins.
WINDOWS_PACKAGES=(
  g++-mingw-w64-i686 dpkg-dev zip googletest wine wine32:i386
)

wanted=("${RUN_PACKAGES[@]}")
for set in "${@:-run}"; do
  case "$set" in
    run) ;;
    test) wanted+=("${TEST_PACKAGES[@]}") ;;
    arm) wanted+=("${ARM_PACKAGES[@]}") ;;
    windows) wanted+=("${TEST_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
    *) echo "usage: $0 run|test|arm|windows..." >&2; exit 2 ;;
  esac
done

case " $* " in *" test "*) case " $* " in *" arm "*) wanted+=("${TEST_ARM_PACKAGES[@]}") ;; esac ;; esac

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
else
  as_root=(sudo)
fi
# Another apt run (a second build, the system's own updates) may hold the lock.
apt_opts=(-o DPkg::Lock::Timeout=600)
# wine32 is an i386 package.
for pkg in "${missing[@]}"; do
  if [[ "$pkg" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
  fi
done
"${as_root[@]}" apt-get "${apt_opts[@]}" update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${apt_opts[@]}" install -y -qq --no-install-recommends "${missing[@]}"
