#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The README's start command once everything is built: it builds nothing more,
# ZECHOMAT's window appears (in an Xvfb of its own, without XDG_RUNTIME_DIR,
# as in a root shell), and the start writes nothing to standard error.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
xvfb_pid= start_pid=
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
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "FAIL: Xvfb cannot start"; exit 1; }
  sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"

env -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY setsid bash scripts/zechomat.sh \
  >"$work/out" 2>"$work/err" </dev/null &
start_pid=$!
until timeout 20 xdotool search --onlyvisible --name '^ZECHOMAT$' >/dev/null 2>&1; do
  kill -0 "$start_pid" 2>/dev/null || { echo "FAIL: the start ended without a window"; cat "$work/out" "$work/err"; exit 1; }
  sleep 0.1
done
echo "the start command shows ZECHOMAT's window"
# Make names each target it passes ("Built target") and each step it takes.
if grep -E '^\[ *[0-9]+%\] ' "$work/out" | grep -v 'Built target'; then
  echo "FAIL: the start command built the above, though everything was built"
  exit 1
fi
if [ -s "$work/err" ]; then
  echo "FAIL: the start wrote to standard error:"
  cat "$work/err"
  exit 1
fi
echo "it built nothing and said nothing on standard error"
