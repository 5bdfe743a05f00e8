#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Alt+Enter in the window, first on a bare X server (Xvfb, no window
# manager), then under a real one (openbox): it makes the window cover the
# screen with the picture at the largest whole scale, centred, black around
# it and equal to the headless picture; a second Alt+Enter (keypad Enter this
# time) brings back the window at scale 1 in its place; the program receives
# neither Enter.
# Usage: fullscreen_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: fullscreen_test.sh BUILD_DIR}
test_name=fullscreen_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool xwininfo xprop import convert stream cmp
screen_w=1280 screen_h=1024
start_xvfb ${screen_w}x${screen_h}

# --- The reference: the picture headless, pointer hidden. --------------------
cat >"$work/script.txt" <<EOF
key h
shot $work/headless.png
key q
EOF
headless_picture "$work/windowed.rgb"
# The whole screen in full screen: each PC pixel as 2 x 2, black bars of 32
# lines above and below.
timeout 20 convert "$work/headless.png" -scale 200% -background black -gravity center \
  -extent ${screen_w}x${screen_h} -depth 8 "rgb:$work/fullscreen.rgb" ||
  fail "cannot scale the headless picture"

# Where the window is on the screen and how large: X,Y WxH.
placement() {
  timeout 20 xwininfo -id "$wid" | awk '
    /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
    /Width:/ {w = $NF} /Height:/ {h = $NF}
    END {printf "%s,%s %sx%s", x, y, w, h}'
}

fullscreen_state() {
  timeout 20 xprop -id "$wid" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}

# Waits until the window is placed as `want`.
expect_placement() {
  local want=$1 got=
  for _ in $(seq 100); do
    got=$(placement)
    if [ "${got#* }" = "${want#* }" ]; then
      [ "${want% *}" = any ] || [ "${got% *}" = "${want% *}" ] && return 0
    fi
    sleep 0.1
  done
  fail "$2: the window is at $got, not $want"
}

# Waits until the whole window shows `name`.rgb exactly (the host presents
# within a refresh, the X server may take a moment more).
expect_picture() {
  local name=$1
  for _ in $(seq 30); do
    timeout 20 import -window "$wid" -depth 8 "rgb:$work/$name.got" 2>>"$work/import.err" &&
      cmp -s "$work/$name.got" "$work/$name.rgb" && return 0
    sleep 0.2
  done
  local count
  count=$(cmp -l "$work/$name.got" "$work/$name.rgb" 2>/dev/null | wc -l)
  timeout 20 import -window "$wid" "$work/$name.png" 2>/dev/null
  fail "$name: the window differs from the expected picture in $count bytes (see $work/$name.png)"
}

# Runs the program in a window and toggles full screen twice. `manager` is
# "none" on the bare server, else the window manager holds the full screen.
toggle_twice() {
  local manager=$1
  RETROPC_DISPLAY=window RETROPC_SCALE=1 timeout 60 "$demo" \
    >"$work/window.out" 2>"$work/window.err" </dev/null &
  demo_pid=$!
  wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
  expect_placement "any 640x480" "$manager: at the start"
  local start
  start=$(placement)
  X windowactivate --sync "$wid" 2>/dev/null || X windowfocus "$wid"

  # 'h' hides the PC's pointer; from here on the program draws only what keys
  # it gets, so the picture after each toggle is the host's redraw alone and
  # shows no key word.
  X key h
  expect_picture windowed

  X key alt+Return
  expect_placement "0,0 ${screen_w}x${screen_h}" "$manager: after Alt+Enter"
  if [ "$manager" != none ]; then
    fullscreen_state || fail "after Alt+Enter the window manager does not hold it full screen"
  fi
  expect_picture fullscreen

  X key alt+KP_Enter
  if [ "$manager" = none ]; then
    expect_placement "$start" "$manager: after the second Alt+Enter"
  else
    expect_placement "any 640x480" "$manager: after the second Alt+Enter"
    fullscreen_state && fail "after the second Alt+Enter the window is still full screen"
  fi
  expect_picture windowed

  X key q
  wait "$demo_pid"
  local status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "$manager: the demo ended with status $status"
}

toggle_twice none

if ! command -v openbox >/dev/null; then
  skip "openbox is not installed (the part without a window manager passed)"
fi

# Openbox with a configuration of our own: no key or mouse bindings of its
# own, and nothing read from or written to the home directory.
cat >"$work/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
EOF
XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
  openbox --sm-disable --config-file "$work/rc.xml" >"$work/openbox.log" 2>&1 </dev/null &
wm_pid=$!
for _ in $(seq 100); do
  timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm_pid" 2>/dev/null || break
  sleep 0.1
done
if ! timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  skip "openbox cannot start (the part without a window manager passed): $(tail -n 3 "$work/openbox.log")"
fi

toggle_twice openbox

echo "PASS: Alt+Enter toggles full screen at the largest whole scale, with and without a window manager; the program gets no Enter"
