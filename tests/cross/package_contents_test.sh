#!/usr/bin/env bash
# What the other package tests cannot see: run.sh keeps to POSIX sh (they
# read it with bash; a handheld's busybox has no bash extensions), and the
# sound library's configuration is shipped with its licence text.
#   package_contents_test.sh PACKAGE_DIR
pkg=$1
status=0
fail() { echo "FAILED: $*"; status=1; }
shellcheck --shell=sh --severity=warning "$pkg/run.sh" || fail "run.sh is not plain POSIX sh"
[ -f "$pkg/alsa/alsa.conf" ] || fail "no alsa/alsa.conf"
[ -d "$pkg/alsa/pcm" ] && [ -d "$pkg/alsa/cards" ] || fail "alsa/ lacks the PCM or card definitions alsa.conf loads"
[ -s "$pkg/licences/libasound2-data.copyright" ] || fail "no licence text of the ALSA configuration"
exit $status
