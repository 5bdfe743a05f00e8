#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: built from the CI build with cpack, checked by lintian,
# installed with apt-get like a user would, run headless (its main screen must
# equal the build folder's), then removed again with nothing left behind.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
root=$(pwd)
out=$root/build/package
work=$(mktemp -d)

# shellcheck source=scripts/packages.sh
source "$root/scripts/packages.sh"
mapfile -t need < <(missing_packages lintian dpkg-dev)
[ ${#need[@]} -eq 0 ] || install_packages "${need[@]}"

if dpkg-query -W -f='${Status}' zechomat 2>/dev/null | grep -q "install ok installed"; then
  echo "FAIL: a zechomat package is installed already; this step installs and removes its own"
  exit 1
fi

rm -rf "$out"
(cd build && cpack -G DEB -B "$out" >/dev/null)
deb=$(echo "$out"/zechomat_*_"$(dpkg --print-architecture)".deb)
[ -f "$deb" ] || { echo "FAIL: no zechomat_VERSION_ARCH.deb in $out"; exit 1; }
echo "built $(basename "$deb")"
echo "Depends: $(dpkg-deb -f "$deb" Depends)"

lintian --fail-on error,warning "$deb"

cleanup() {
  if dpkg-query -W -f='${Status}' zechomat 2>/dev/null | grep -q "install ok installed"; then
    apt-get remove --purge -y -q zechomat >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

apt-get install -y -q --no-install-recommends "$deb"
dpkg-query -L zechomat >"$work/files"

# The installed program, from a fresh home, against the build folder's.
printf 'wait 30\nshot %s\nwait 30\nclick 25 45\nwait 100000\n' "$work/installed.png" >"$work/installed.txt"
printf 'wait 30\nshot %s\nwait 30\nclick 25 45\nwait 100000\n' "$work/build.png" >"$work/build.txt"
mkdir "$work/home"
export RETROPC_DISPLAY=headless RETROPC_DATE=2026-12-23 RETROPC_LPT1=none
(cd "$work" && env -u XDG_DATA_HOME HOME="$work/home" RETROPC_INPUT="$work/installed.txt" zechomat)
(cd "$work" && RETROPC_INPUT="$work/build.txt" "$root/build/disk/ZECHOMAT.EXE")
cmp "$work/installed.png" "$work/build.png" || { echo "FAIL: the installed main screen differs"; exit 1; }
[ -f "$work/home/.local/share/zechomat/MUSTER1.ZEC" ] ||
  { echo "FAIL: the user's folder was not made"; exit 1; }
man -w zechomat >/dev/null && man -w zechomat-install >/dev/null
echo "the installed zechomat shows the build's main screen"

apt-get remove --purge -y -q zechomat
left=0
while read -r path; do
  # Shared folders (/usr, /usr/share/icons/…) stay; everything of ours goes.
  [ -e "$path" ] || continue
  [ -d "$path" ] && [ -n "$(ls -A "$path")" ] && continue
  if [ -d "$path" ] && dpkg -S "$path" >/dev/null 2>&1; then continue; fi
  echo "left behind: $path"
  left=1
done <"$work/files"
for path in /usr/lib/zechomat /usr/share/doc/zechomat /usr/bin/zechomat /usr/bin/zechomat-install; do
  [ ! -e "$path" ] || { echo "left behind: $path"; left=1; }
done
[ "$left" = 0 ] || { echo "FAIL: the package left files behind"; exit 1; }
echo "removed cleanly"
