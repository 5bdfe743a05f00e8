#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# How much of one core a program in the window host uses while it waits for
# input: ZECHOMAT.EXE when built, else the window demo, in Xvfb, measured from
# /proc/PID/stat over a quiet stretch after start-up.
# Usage: idle_cpu.sh BUILD_DIR [SECONDS]
set -uo pipefail

build=${1:?usage: idle_cpu.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
program=$build/disk/ZECHOMAT.EXE
[ -x "$program" ] || program=$build/tests/fixtures/windowdemo
[ -x "$program" ] || { echo "neither ZECHOMAT.EXE nor windowdemo is built in $build" >&2; exit 1; }

# The window tests' work folder and X display: the program is `demo_pid`.
test_name=idle_cpu
# shellcheck source=tests/window/xvfb.bash
source "$(dirname "$0")/../tests/window/xvfb.bash"
start_xvfb 1024x768

# The program's data files live next to it; run it from a copy of its folder
# so that nothing it writes lands in the build.
cp -r "$(dirname "$program")" "$work/disk"
RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1=none \
  "$work/disk/$(basename "$program")" >"$work/out" 2>"$work/err" </dev/null &
demo_pid=$!
sleep 3  # start-up: drawing the first screen is not waiting
kill -0 "$demo_pid" 2>/dev/null || { echo "$program ended early:" >&2; cat "$work/err" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$demo_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(date +%s.%N)
c0=$(ticks)
sleep "$seconds"
c1=$(ticks)
t1=$(date +%s.%N)
kill -0 "$demo_pid" 2>/dev/null || { echo "$program ended during the measurement" >&2; exit 1; }

awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" -v prog="$(basename "$program")" '
  BEGIN {
    cpu = (c1 - c0) / hz; wall = t1 - t0
    printf "idle_cpu %s: %.2f s CPU in %.1f s waiting = %.2f %% of one core\n", prog, cpu, wall, 100 * cpu / wall
  }'
