#!/usr/bin/env bash
# Runs a command with HOME and TMPDIR in empty folders of its own under DIR
# and fails when the command leaves anything in either: a run of the suite
# writes only into the project's folders and temporary folders it removes.
# The XDG base folders are unset, so that they too fall into HOME.
#   tests/support/confined.sh DIR COMMAND [ARG...]
# The status is the command's, or 1 when it passed but left files; DIR is
# removed afterwards.
set -uo pipefail
dir=$(realpath -m "$1")
shift
rm -rf "$dir"
mkdir -p "$dir/home" "$dir/tmp" || exit 1
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  HOME="$dir/home" TMPDIR="$dir/tmp" "$@"
status=$?
left=$(cd "$dir" && find home tmp -mindepth 1 -maxdepth 4 | sort)
if [ -n "$left" ]; then
  echo "The run left files outside the project (\$HOME is home/, \$TMPDIR is tmp/):" >&2
  echo "$left" | head -40 | sed 's/^/  /' >&2
  [ $status -eq 0 ] && status=1
fi
rm -rf "$dir"
exit $status
