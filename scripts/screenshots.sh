#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the README's pictures under docs/ with the headless host, from the
# build in BUILD (default build/, built first when missing): the main screen,
# the blood-alcohol window with a sample loaded, and INSTALL's menu. The date
# is fixed, so the pictures change only when the programs do.
# Usage: bash scripts/screenshots.sh [BUILD [FOLDER]]   (or: cmake --build build --target screenshots)
# FOLDER (default docs/) receives the pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[ -x "$build/disk/ZECHOMAT.EXE" ] || bash scripts/setup.sh disk
docs=$(realpath -m "${2:-docs}")
mkdir -p "$docs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/disk/* "$work"/

shots() { # shots PROGRAM STEP...: runs PROGRAM headless with the steps, paced
  local program=$1
  shift
  : >"$work/script.txt"
  for step in "$@"; do printf 'wait 30\n%s\n' "$step" >>"$work/script.txt"; done
  printf 'wait 100000\n' >>"$work/script.txt"
  local rc=0
  (cd "$work" && env -u RETROPC_DRIVE_C RETROPC_DISPLAY=headless RETROPC_DATE=2026-12-23 \
    RETROPC_LPT1=none RETROPC_INPUT="$work/script.txt" "./$program") || rc=$?
  [ "$rc" = 0 ] || { echo "screenshots: $program ended with status $rc" >&2; exit 1; }
}

# Pictures go to a temporary name first, so a failed run leaves the old ones.
shots ZECHOMAT.EXE "shot $work/screenshot.png" \
  'key Ctrl-L' 'key Ctrl-E' 'type muster1' 'key Enter' 'click 215 45' "shot $work/blood-alcohol.png" \
  'key Esc' 'click 25 45'
shots INSTALL.EXE "shot $work/install.png" 'keys Down Down Down Down' 'key Enter'
for picture in screenshot blood-alcohol install; do
  mv "$work/$picture.png" "$docs/$picture.png"
  echo "$docs/$picture.png"
done
