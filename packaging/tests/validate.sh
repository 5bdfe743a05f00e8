#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The desktop entry, the AppStream metadata and both manual pages pass the
# validators the desktops and Debian use. Usage: validate.sh BUILD/packaging APP_ID
set -euo pipefail
out=$1 id=$2
status=0
check() {
  local what=$1
  shift
  local log
  if ! log=$("$@" 2>&1); then
    echo "FAIL: $what"
    echo "$log"
    status=1
  elif [ -n "$log" ] && [ "$what" != appstream ]; then
    # desktop-file-validate and mandoc pass with hints; any hint is a fault here.
    echo "FAIL: $what"
    echo "$log"
    status=1
  else
    echo "ok: $what"
  fi
}
check desktop desktop-file-validate "$out/$id.desktop"
check appstream appstreamcli validate --no-net --pedantic "$out/$id.metainfo.xml"
for page in zechomat zechomat-install; do
  check "$page.1" mandoc -T lint -W warning "$out/$page.1"
  # man's own formatter, as man -l shows it: no warnings either.
  check "$page.1 (groff)" bash -c "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '$out/$page.1' 2>&1 >/dev/null"
done
exit $status
