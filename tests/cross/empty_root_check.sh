#!/usr/bin/env bash
# Runs a command that starts a package in an empty root (start_run_sh.sh
# empty-root) if this machine lets a test make one: a mount namespace of its
# own in which the root's mounts stay. Otherwise says why and exits 77, a
# skip.
#   empty_root_check.sh COMMAND [ARG...]
source "$(dirname "$0")/empty_root_ns.sh"
skip() {
  echo "skipped: no mount namespace for the empty root ($*)"
  exit 77
}
empty_root_ns || skip "$why"
trial=$(mktemp -d "${TMPDIR:-/tmp}/empty-root-trial.XXXXXX") || exit 1
out=$($ns bash -c 'source "$1"; private_tmpfs "$2"' _ "$(dirname "$0")/empty_root_ns.sh" "$trial" 2>&1)
status=$?
rmdir "$trial"
[ $status -eq 0 ] || skip "$ns: $out"
if [ ! -x "${FW_QEMU_STATIC:-}" ]; then
  echo "no static qemu-arm at '${FW_QEMU_STATIC:-}': make test-arm unpacks one" >&2
  exit 1
fi
exec "$@"
