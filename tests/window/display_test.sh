#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A window host that finds no display says what it found (the X display or
# the Wayland display it could not reach, or that neither is set) and what
# runs without one, on standard error, and ends with status 1 at once. Without
# XDG_RUNTIME_DIR, as in a root shell or a chroot, that line is all standard
# error holds (no library's word on the Wayland it could not reach), and a
# window that opens says nothing there.
# Usage: display_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: display_test.sh BUILD_DIR}
test_name=display_test
source "$(dirname "$0")/xvfb.bash"
need_tools timeout xdotool

# An X display number no server has.
n=99
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

cases=(
  # environment                                   what the message says
  "DISPLAY=:$n"                                    "cannot reach the X display ':$n'"
  "WAYLAND_DISPLAY=retropc-none-$n"                "cannot reach the Wayland display 'retropc-none-$n'"
  "DISPLAY=:$n WAYLAND_DISPLAY=retropc-none-$n"    "cannot reach the X display ':$n' nor the Wayland display 'retropc-none-$n'"
  ""                                               "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  setting=${cases[i]} says=${cases[i + 1]}
  # shellcheck disable=SC2086 # the setting is one or two words
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR $setting RETROPC_DISPLAY=window timeout 5 "$demo" \
    >"$work/out" 2>"$work/err" </dev/null
  status=$?
  [ "$status" = 1 ] || fail "${setting:-no display}: status $status, not 1"
  grep -qF -- "cannot open a window: $says;" "$work/err" ||
    fail "${setting:-no display}: the message does not say \"$says\": $(cat "$work/err")"
  grep -qF "RETROPC_DISPLAY=headless" "$work/err" ||
    fail "${setting:-no display}: the message does not say what runs without a display"
  [ "$(wc -l <"$work/err")" = 1 ] ||
    fail "${setting:-no display}: standard error holds more than the message: $(cat "$work/err")"
done
echo "PASS: no display is named as found"

# A window that opens, then 'q' ends the demo: nothing on standard error.
start_xvfb 800x600
env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR RETROPC_DISPLAY=window timeout 60 "$demo" \
  >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
X key --window "$wid" q
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "the window's demo ended with status $status"
[ ! -s "$work/window.err" ] || fail "a window start wrote to standard error: $(cat "$work/window.err")"
echo "PASS: a window start is quiet"
