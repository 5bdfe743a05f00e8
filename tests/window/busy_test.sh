#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host sleeps only while a program waits for the user, never while
# it works between its polls of the keyboard: INSTALL prints its
# documentation (a key test per line, nothing drawn) in the window to the
# end without any further input, the same bytes as headless.
# Usage: busy_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: busy_test.sh BUILD_DIR}
test_name=busy_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool cmp
[ -x "$build/disk/INSTALL.EXE" ] || fail "INSTALL.EXE is not built"

start_xvfb 1024x768
cp -r "$build/disk" "$work/disk"

# The reference: the same print headless.
printf 'keys Down Down\nkey Enter\nwait 100000\n' >"$work/script.txt"
RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" RETROPC_LPT1="file:$work/headless.txt" \
  timeout 60 "$work/disk/INSTALL.EXE" >"$work/headless.out" 2>"$work/headless.err" </dev/null
[ -s "$work/headless.txt" ] || fail "the headless run printed nothing"

RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1="file:$work/window.txt" timeout 60 \
  "$work/disk/INSTALL.EXE" >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^INSTALL$') || fail "no window titled INSTALL"
X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
sleep 0.5
X key --delay 100 Down Down Return
# Hands off from here: only the program's own work may bring the print on.
for _ in $(seq 100); do
  cmp -s "$work/window.txt" "$work/headless.txt" && break
  sleep 0.1
done
cmp -s "$work/window.txt" "$work/headless.txt" ||
  fail "the print stopped at $(stat -c %s "$work/window.txt" 2>/dev/null || echo 0) of $(stat -c %s "$work/headless.txt") bytes without input"

echo "PASS: INSTALL prints its documentation in the window without further input"
