#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# ZECHOMAT's pointer in a real window (Xvfb): while the pointer sweeps over
# the toolbar, across the icons (each crossing of a 12-pixel cell hides and
# shows it around the hover help) and over the desktop, every frame the X
# server holds shows the arrow; at rest the window shows the headless picture
# with the arrow over it, pixel for pixel.
# Usage: pointer_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: pointer_test.sh BUILD_DIR}
test_name=pointer_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool stream
xframes=$build/tests/fixtures/xframes
[ -x "$xframes" ] || fail "$xframes is not built"
[ -x "$build/disk/ZECHOMAT.EXE" ] || fail "ZECHOMAT.EXE is not built"

start_xvfb 1024x768
# The program keeps its files next to it: a copy of the disk of its own.
cp -r "$build/disk" "$work/disk"

# --- The reference: headless, the hover help last over the calculator. ------
cat >"$work/script.txt" <<EOF
move 250 45
wait 100
move 300 200
wait 100
shot $work/headless.png
EOF
RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" RETROPC_LPT1=none timeout 60 \
  "$work/disk/ZECHOMAT.EXE" >"$work/headless.out" 2>"$work/headless.err" </dev/null
[ -s "$work/headless.png" ] || fail "the headless run made no picture"
timeout 20 stream -map rgb -storage-type char "$work/headless.png" "$work/headless.rgb" ||
  fail "cannot read the headless picture"

RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1=none timeout 120 "$work/disk/ZECHOMAT.EXE" \
  >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^ZECHOMAT$') || fail "no window titled ZECHOMAT"
sleep 0.5

# About 40 moves a second: along the toolbar and back, down over the desktop.
moves=()
for round in 1 2; do
  for x in $(seq 2 6 270); do moves+=(mousemove --window "$wid" "$x" $((38 + x % 17)) sleep 0.025); done
  for x in $(seq 270 -7 5); do moves+=(mousemove --window "$wid" "$x" $((55 - x % 23)) sleep 0.025); done
  for y in $(seq 70 9 420); do moves+=(mousemove --window "$wid" $((150 + y / 2)) "$y" sleep 0.025); done
done
timeout 60 xdotool "${moves[@]}" &
sweep_pid=$!
XFRAMES_MISSING=$work/missing.ppm timeout 60 "$xframes" pointer "$wid" 8 >"$work/frames.log" ||
  fail "xframes failed"
wait "$sweep_pid"
read -r _ grabs _ distinct _ missing <"$work/frames.log"
[ "$distinct" -ge 50 ] || fail "only $distinct different frames were seen during the sweep ($(cat "$work/frames.log"))"
[ "$missing" = 0 ] ||
  fail "$missing of $distinct frames showed no pointer (first in $work/missing.ppm)"

# At rest: the headless picture, the hover help of the calculator, the arrow at (300, 200).
X mousemove --window "$wid" 250 45
sleep 0.2
X mousemove --window "$wid" 300 200
XFRAMES_MISSING=$work/rest.ppm timeout 60 "$xframes" compare "$wid" "$work/headless.rgb" 300 200 \
  >"$work/compare.log" ||
  fail "at rest the window is not the headless picture with the arrow: $(cat "$work/compare.log") (see $work/rest.ppm)"

echo "PASS: $distinct frames during the sweep ($grabs grabs), each with the pointer; at rest the headless picture"
