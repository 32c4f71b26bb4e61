#!/usr/bin/env bash
# Installs the Debian packages a command needs, only those missing. Every
# set includes the run set.
#   tools/install-deps.sh run      building and running the game (make run)
#   tools/install-deps.sh test     the test and benchmark tools (make test,
#                                  make bench)
#   tools/install-deps.sh arm      the ARM packages: cross compilers (the ARM
#                                  libraries go into a private sysroot)
#   tools/install-deps.sh test-arm  running the ARM builds' suite: qemu-user
#                                  (and what an empty root for a package takes)
#   tools/install-deps.sh windows  the Windows package: MinGW-w64 and what
#                                  building Debian's sources for it takes
#   tools/install-deps.sh test-windows  running the Windows build's suite:
#                                  wine (32-bit: adds the i386 architecture)
#                                  and GoogleTest's sources
#   tools/install-deps.sh xvfb     a virtual X display: xvfb-run
#   tools/install-deps.sh test arm test-arm   several sets at once
# apt-get's and dpkg's output goes to a log (FW_DEPS_LOG, default
# build/install-deps.log), printed whole when an install fails.
set -euo pipefail

# x11-utils: make run asks the X server with xdpyinfo before it builds.
RUN_PACKAGES=(
  g++ make cmake pkg-config
  libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
  fonts-liberation lame x11-utils
)
# x11-apps: xwd; x11-utils (run set): xwininfo; procps: pgrep; imagemagick:
# convert.
TEST_PACKAGES=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool x11-apps imagemagick sox python3 valgrind procps
)
# binutils: strings, with which the packager finds the libraries libSDL
# opens by name at run time.
ARM_PACKAGES=(
  g++-arm-linux-gnueabi g++-arm-linux-gnueabihf binutils
)
# util-linux, mount: unshare and mount, for the ARM packages' tests in an
# empty root; shellcheck: run.sh is checked as POSIX sh.
TEST_ARM_PACKAGES=(qemu-user util-linux mount shellcheck)
# dpkg-dev: apt-get source and dpkg-source; patch: SDL's Debian patch taken
# back; libsdl-image1.2-dev/libsdl-ttf2.0-dev (run set): the headers of the
# Windows stand-ins.
WINDOWS_PACKAGES=(
  g++-mingw-w64-i686 dpkg-dev patch zip
)
# googletest: the sources the Windows suite compiles GoogleTest from.
TEST_WINDOWS_PACKAGES=(wine wine32:i386 googletest)
XVFB_PACKAGES=(xvfb xauth)

wanted=("${RUN_PACKAGES[@]}")
for set in "${@:-run}"; do
  case "$set" in
    run) ;;
    test) wanted+=("${TEST_PACKAGES[@]}") ;;
    arm) wanted+=("${ARM_PACKAGES[@]}") ;;
    test-arm) wanted+=("${TEST_ARM_PACKAGES[@]}") ;;
    windows) wanted+=("${WINDOWS_PACKAGES[@]}") ;;
    test-windows) wanted+=("${TEST_WINDOWS_PACKAGES[@]}") ;;
    xvfb) wanted+=("${XVFB_PACKAGES[@]}") ;;
    *) echo "usage: $0 run|test|arm|test-arm|windows|test-windows|xvfb..." >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    [[ " ${missing[*]} " == *" $pkg "* ]] || missing+=("$pkg")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps.sh: these packages are missing: ${missing[*]}; install them as root, or install sudo" >&2
  exit 1
fi

root=$(cd "$(dirname "$0")/.." && pwd)
log=${FW_DEPS_LOG:-$root/build/install-deps.log}
mkdir -p "$(dirname "$log")"
: >"$log"
echo "Installing with apt-get: ${missing[*]} (output in $log)"

# logged COMMAND...: its output into the log; the whole log when it fails.
logged() {
  echo "+ $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "install-deps.sh: this failed: $*" >&2
    echo "--- $log:" >&2
    cat "$log" >&2
    exit 1
  fi
}

# Another apt run (a second build, the system's own updates) may hold the lock.
apt_opts=(-q -o DPkg::Lock::Timeout=600)
# wine32 is an i386 package.
for pkg in "${missing[@]}"; do
  if [[ "$pkg" == *:i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "Adding the i386 architecture (for $pkg)"
    logged "${as_root[@]}" dpkg --add-architecture i386
  fi
done
logged "${as_root[@]}" apt-get "${apt_opts[@]}" update
logged "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get "${apt_opts[@]}" install -y --no-install-recommends "${missing[@]}"
# apt's own count, dependencies included.
counts=$(sed -n 's/^\([0-9]*\) upgraded, \([0-9]*\) newly installed.*/\2 new packages, \1 upgraded/p' "$log" | tail -n 1)
echo "Installed${counts:+: $counts}"
