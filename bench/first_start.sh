#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What a newcomer waits for: a fresh clone's `bash scripts/zechomat.sh` timed
# from the command to ZECHOMAT's window on the screen (Xvfb), with the number
# of build targets it made, then a second start in the same clone, which
# should build nothing. Pin it to cores with taskset for a smaller machine:
#   taskset -c 0,1 nice bash bench/first_start.sh
# Usage: first_start.sh [COMMIT]   (default: this checkout's HEAD)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse "${1:-HEAD}") || exit 2
for tool in Xvfb xdotool git; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/packages.txt)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/first_start.XXXXXX")
xvfb_pid=
start_pid=
cleanup() {
  [ -n "$start_pid" ] && kill -- "-$start_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
until [ -s "$work/display" ]; do
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb cannot start" >&2; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"

git clone --quiet --no-checkout "$root" "$work/clone" && git -C "$work/clone" checkout --quiet "$commit" ||
  exit 1

# start NAME: runs the start command in its own process group until the
# window shows; prints the seconds it took.
start() {
  local log=$work/$1.log begin
  begin=$(date +%s.%N)
  (cd "$work/clone" && exec setsid bash scripts/zechomat.sh >"$log" 2>&1 </dev/null) &
  start_pid=$!
  until xdotool search --onlyvisible --name '^ZECHOMAT' >/dev/null 2>&1; do
    kill -0 "$start_pid" 2>/dev/null || { echo "the start ended without a window:" >&2; tail "$log" >&2; exit 1; }
    sleep 0.05
  done
  awk -v a="$begin" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f\n", b - a }'
  kill -- "-$start_pid" 2>/dev/null
  wait "$start_pid" 2>/dev/null
  start_pid=
}

# The build's own lines: Make names every target it passes ("Built target")
# and each step it takes.
first=$(start first) || exit 1
targets=$(grep -c 'Built target' "$work/first.log")
second=$(start second) || exit 1
made=$(grep -E '^\[ *[0-9]+%\] ' "$work/second.log" | grep -vc 'Built target')
echo "commit $(git -C "$root" rev-parse --short "$commit"), $(nproc) cores"
echo "fresh clone: window after ${first} s, ${targets} targets built"
echo "second start: window after ${second} s, ${made} build steps"
