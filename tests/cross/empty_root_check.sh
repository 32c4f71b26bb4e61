#!/usr/bin/env bash
# Runs a command that starts a package in an empty root (start_run_sh.sh
# empty-root), if this machine lets a test make the mount namespace for it:
# as root, or through a user namespace. Otherwise says why and exits 77, a
# skip.
#   empty_root_check.sh COMMAND [ARG...]
ns=(unshare --mount)
[ "$(id -u)" -eq 0 ] || ns=(unshare --map-root-user --mount)
if ! why=$("${ns[@]}" true 2>&1); then
  echo "skipped: no mount namespace for the empty root (${ns[*]}: $why)"
  exit 77
fi
if [ ! -x "${FW_QEMU_STATIC:-}" ]; then
  echo "no static qemu-arm at '${FW_QEMU_STATIC:-}': make test-arm unpacks one" >&2
  exit 1
fi
exec "$@"
