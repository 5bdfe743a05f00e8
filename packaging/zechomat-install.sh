#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# zechomat-install: starts INSTALL from the installed disk (drive C:) with
# drive D: the user's home folder, so that D:\ZECHOMAT\ installs into
# ~/ZECHOMAT/. A RETROPC_DRIVE_C or RETROPC_DRIVE_D of the user's wins; every
# RETROPC_* setting reaches the PC unchanged.
set -u

fail() {
  printf 'zechomat-install: %s\n' "$1" >&2
  exit 1
}

self=$(readlink -f -- "$0") || fail "cannot find where zechomat-install is installed"
disk=$(dirname -- "$(dirname -- "$self")")/lib/zechomat
for f in INSTALL.EXE ZECHOMAT.EXE ZECHOMAT.ICN ZECHOMAT.LEX ZECHOMAT.DOC \
  MUSTER1.ZEC MUSTER2.ZEC MUSTER3.ZEC; do
  [ -f "$disk/$f" ] || fail "the installed file $disk/$f is missing; reinstall ZECHOMAT"
done

if [ -z "${RETROPC_DRIVE_D:-}" ]; then
  [ -n "${HOME:-}" ] || fail "HOME is not set, so there is no home folder for drive D:"
  [ -d "$HOME" ] || fail "the home folder $HOME is not a folder"
  [ -w "$HOME" ] || fail "cannot write to the home folder $HOME"
  RETROPC_DRIVE_D=$HOME
  export RETROPC_DRIVE_D
fi
if [ -z "${RETROPC_DRIVE_C:-}" ]; then
  RETROPC_DRIVE_C=$disk
  export RETROPC_DRIVE_C
fi
exec "$disk/INSTALL.EXE"
