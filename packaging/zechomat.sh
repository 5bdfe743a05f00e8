#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# zechomat: starts the installed ZECHOMAT with drive C: in the user's own
# folder, $XDG_DATA_HOME/zechomat (~/.local/share/zechomat), or the folder that
# RETROPC_DRIVE_C names. The folder is made on the first start with the sample
# data files; the program's own files (icons, lexicon, documentation) are
# brought up to date from the installed copy on every start. Data files of the
# user's (*.ZEC) are never written here. Every RETROPC_* setting reaches the
# PC unchanged.
set -u

fail() {
  printf 'zechomat: %s\n' "$1" >&2
  exit 1
}

# Every temporary is named .zechomat-tmp.PID.XXXXXX after this launcher's
# process: it goes when the launcher ends by any way but SIGKILL, and what a
# killed launcher left goes at the next start, once its process is gone.
fresh='' probe='' tmp=''
cleanup() {
  [ -n "$fresh" ] && rm -rf -- "$fresh"
  [ -n "$probe" ] && rm -f -- "$probe"
  [ -n "$tmp" ] && rm -f -- "$tmp"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
sweep() { # FOLDER: the temporaries of launchers no longer running
  for left in "$1"/.zechomat-tmp.*; do
    [ -e "$left" ] || continue
    pid=${left##*/.zechomat-tmp.}
    pid=${pid%%.*}
    case $pid in '' | *[!0-9]*) continue ;; esac
    [ "$pid" = $$ ] || [ -d "/proc/$pid" ] || kill -0 "$pid" 2>/dev/null || rm -rf -- "$left"
  done
}

# The installed disk lies beside bin/, wherever the prefix is.
self=$(readlink -f -- "$0") || fail "cannot find where zechomat is installed"
disk=$(dirname -- "$(dirname -- "$self")")/lib/zechomat
own="ZECHOMAT.ICN ZECHOMAT.LEX ZECHOMAT.DOC"
samples="MUSTER1.ZEC MUSTER2.ZEC MUSTER3.ZEC"
for f in ZECHOMAT.EXE $own $samples; do
  [ -f "$disk/$f" ] || fail "the installed file $disk/$f is missing; reinstall ZECHOMAT"
done

if [ -n "${RETROPC_DRIVE_C:-}" ]; then
  user=$RETROPC_DRIVE_C
else
  data=${XDG_DATA_HOME:-}
  case $data in
    /*) ;;
    *) # unset, empty or relative: the default under the home folder
      [ -n "${HOME:-}" ] || fail "HOME is not set, so there is no folder for your files"
      data=$HOME/.local/share ;;
  esac
  user=$data/zechomat
fi

# First start: the folder appears whole (samples included) or not at all.
parent=$(dirname -- "$user")
[ -d "$parent" ] && sweep "$parent"
if [ ! -e "$user" ] && [ ! -L "$user" ]; then
  mkdir -p -- "$parent" 2>/dev/null || fail "cannot make the folder $parent for your files"
  fresh=$(mktemp -d -- "$parent/.zechomat-tmp.$$.XXXXXX" 2>/dev/null) ||
    fail "cannot make the folder $user for your files"
  chmod 755 -- "$fresh"
  for f in $samples; do
    cp -p -- "$disk/$f" "$fresh/$f" 2>/dev/null || fail "cannot copy the samples into $user"
  done
  # Another start may have made the folder meanwhile; then that one is used.
  mv -T -- "$fresh" "$user" 2>/dev/null && fresh=
  # A PATH that does not reach this launcher (~/.local/bin before the next
  # login) would leave `zechomat` unfound next time: say so, once.
  found=$(command -v zechomat 2>/dev/null) && found=$(readlink -f -- "$found")
  if [ "${found:-}" != "$self" ]; then
    printf 'zechomat: %s is not on your PATH, so the command zechomat is not found: start %s, or add the folder to PATH\n' \
      "$(dirname -- "$self")" "$self" >&2
  fi
fi
[ -d "$user" ] || fail "$user is not a folder, so it cannot hold your files"
sweep "$user"

# A folder the user cannot write would lose every save: refuse it now.
probe=$(mktemp -- "$user/.zechomat-tmp.$$.XXXXXX" 2>/dev/null) ||
  fail "cannot write to the folder $user"
rm -f -- "$probe"
probe=

# Each file is written beside its place and renamed over it, so a full disk
# keeps the old one and two starts at once never mix their copies. Only a
# regular file is compared and replaced: anything else under such a name (a
# FIFO would hold cmp for good, a link may lead anywhere) is the user's to
# remove.
for f in $own; do
  if [ -L "$user/$f" ] || { [ -e "$user/$f" ] && [ ! -f "$user/$f" ]; }; then
    fail "$user/$f is not a regular file; remove it so that it can be renewed"
  fi
  [ -f "$user/$f" ] && cmp -s -- "$disk/$f" "$user/$f" && continue
  if ! tmp=$(mktemp -- "$user/.zechomat-tmp.$$.XXXXXX" 2>/dev/null) ||
    ! cp -- "$disk/$f" "$tmp" 2>/dev/null || ! chmod 644 -- "$tmp" ||
    ! mv -fT -- "$tmp" "$user/$f" 2>/dev/null; then
    fail "cannot bring $user/$f up to date from $disk/$f"
  fi
  tmp=
done

trap - EXIT HUP INT TERM
RETROPC_DRIVE_C=$user
export RETROPC_DRIVE_C
exec "$disk/ZECHOMAT.EXE"
