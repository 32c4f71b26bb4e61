# How the empty-root tests get a mount namespace of their own (sourced by
# empty_root_check.sh and start_run_sh.sh, not run):
#   empty_root_ns      sets ns to the unshare command that works here, or
#                      fails with the reason in why
#   private_tmpfs DIR  mounts an empty tmpfs on DIR, inside that namespace,
#                      and fails (leaving nothing mounted) if mounts under it
#                      would reach the system's own namespace
# Without root a user namespace gives the rights. In a chroot, unshare cannot
# make the copied mounts private (the root is no mount point) and user
# namespaces are refused, so the propagation is left as it is and checked on
# the root's own tmpfs instead.
empty_root_ns() {
  local tried
  if [ "$(id -u)" -eq 0 ]; then
    tried=("unshare --mount" "unshare --mount --propagation unchanged")
  else
    tried=("unshare --map-root-user --mount")
  fi
  local out
  why=
  for ns in "${tried[@]}"; do
    out=$($ns true 2>&1) && return 0
    why+="$ns: $out; "
  done
  return 1
}

private_tmpfs() {
  mount -t tmpfs -o mode=755 empty-root "$1" || return 1
  # The optional fields of the new mount's line in mountinfo (between the
  # mount options and " - ") say "shared:N" if it has peers outside.
  if awk -v dir="$1" '$5 == dir { for (i = 7; $i != "-"; i++) if ($i ~ /^shared:/) found = 1 } END { exit !found }' \
    /proc/self/mountinfo; then
    umount "$1"
    echo "mounts under $1 would reach the system's namespace" >&2
    return 1
  fi
}
