#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Both Ctrl keys in the window, with real X key events: Ctrl-S is Ctrl-S with
# the left Ctrl, with the right one, and with the left one held while the
# right one is tapped before the S (the window knows which keys it holds
# itself, whatever the toolkit's modifier state says). The keys go through
# XTEST as named (xkeys): xdotool lets go of a Ctrl held down while it
# presses the other one.
# Usage: ctrl_sides_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: ctrl_sides_test.sh BUILD_DIR}
test_name=ctrl_sides_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool
xkeys=$build/tests/fixtures/xkeys
[ -x "$xkeys" ] || fail "$xkeys is not built"
start_xvfb 1024x768

RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_SCREEN="$work/screen.json" timeout 60 "$demo" \
  >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
# The text screen, where each key's word is written in hex.
X key t
sleep 0.3
timeout 20 "$xkeys" down:Control_L down:s up:s up:Control_L \
  down:Control_R down:s up:s up:Control_R \
  down:Control_L down:Control_R up:Control_R down:s up:s up:Control_L \
  down:q up:q || fail "cannot press the keys"
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "the demo ended with status $status"
words=$(grep -o '[0-9A-F]\{4\} ' "$work/screen.json" | tr -d '\n')
[ "$words" = "1F13 1F13 1F13 " ] ||
  fail "Ctrl-S with the left, the right, and the left Ctrl while the right was tapped: $words"
echo "ok: $words"
