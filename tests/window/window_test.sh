#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window host in a real X server (Xvfb): the window shows exactly the
# picture that the headless host renders for the same clicks and keys, at
# scale 1 and 2 and letterboxed in a larger window; the emulated pointer is
# drawn over it only while visible; a text screen left behind reaches the
# terminal; no display means status 1; a notice shows in the title for a few
# seconds; Ctrl+F5 saves the headless picture, or says in the title that it
# could not; a window hidden and shown again shows the whole picture.
# Usage: window_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: window_test.sh BUILD_DIR}
test_name=window_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool import stream cmp awk script

# --- A display of our own. ----------------------------------------------------
start_xvfb 1600x1200

# --- No display: the host cannot start, the program does not run. ----------
env -u DISPLAY -u WAYLAND_DISPLAY RETROPC_DISPLAY=window timeout 20 "$demo" \
  >"$work/nodisplay.out" 2>"$work/nodisplay.err" </dev/null
status=$?
[ "$status" = 1 ] || fail "without a display the status is $status, not 1"
[ -s "$work/nodisplay.err" ] || fail "without a display there is no message on standard error"

# --- The reference: the same session headless. -------------------------------
cat >"$work/script.txt" <<EOF
click 100 200
click 300 150
key a
key Z
key 1
key ä
key KP1
key Up
key F2
key Ctrl-A
key h
shot $work/headless.png
key q
EOF
headless_picture "$work/headless.rgb"

# Grabs the PC's picture out of the window (at $pic: WxH+X+Y) as raw RGB,
# sampled down to 640 x 480.
grab() {
  timeout 20 import -window "$wid" -crop "$pic" +repage -filter point -resize 640x480! -depth 8 \
    "rgb:$1" 2>>"$work/import.err"
}

# Whether the window's area `geometry` (WxH+0+0) is all black.
black() {
  local w=${1%%x*} rest=${1#*x}
  local h=${rest%%+*}
  timeout 20 import -window "$wid" -crop "$1" +repage -depth 8 "rgb:$work/border.rgb" || return 1
  [ "$(stat -c %s "$work/border.rgb")" = $((w * h * 3)) ] &&
    [ "$(tr -d '\0' <"$work/border.rgb" | wc -c)" = 0 ]
}

# Waits until the window shows `reference` exactly (the host presents within
# a refresh, the X server may take a moment more).
expect_picture() {
  local name=$1
  for _ in $(seq 30); do
    grab "$work/$name.rgb" && cmp -s "$work/$name.rgb" "$work/headless.rgb" && return 0
    sleep 0.2
  done
  local count
  count=$(cmp -l "$work/$name.rgb" "$work/headless.rgb" 2>/dev/null | wc -l)
  timeout 20 import -window "$wid" "$work/$name.png" 2>/dev/null
  fail "$name: the window differs from the headless picture in $count bytes (see $work/$name.png)"
}

# Runs the demo in the window at RETROPC_SCALE `scale`, the same session as
# the script; with `size` (WxH) the window is made that large first, and the
# picture must sit in its middle at the largest whole scale, black around it.
window_session() {
  local scale=$1 term=$2 size=${3:-}
  local command="RETROPC_DISPLAY=window RETROPC_SCALE=$scale timeout 60 '$demo'"
  if [ "$term" = terminal ]; then
    # A terminal of its own, so that the host writes the last text screen to it.
    script -qefc "$command" "$work/typescript$scale" >/dev/null 2>"$work/window$scale.err" \
      </dev/null &
  else
    bash -c "$command" >"$work/window$scale.out" 2>"$work/window$scale.err" </dev/null &
  fi
  demo_pid=$!
  wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
  local geometry
  geometry=$(X getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
  [ "$geometry" = "$((640 * scale))x$((480 * scale))" ] ||
    fail "scale $scale: the window is $geometry"
  local ox=0 oy=0
  if [ -n "$size" ]; then
    local w=${size%x*} h=${size#*x}
    X windowmove "$wid" 0 0  # all of it on the screen, or the grab is cut
    X windowsize "$wid" "$w" "$h"
    for _ in $(seq 50); do
      geometry=$(X getwindowgeometry "$wid" | awk '/Geometry/ {print $2}')
      [ "$geometry" = "$size" ] && break
      sleep 0.1
    done
    [ "$geometry" = "$size" ] || fail "the window cannot be made $size (it is $geometry)"
    scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
    ox=$(((w - 640 * scale) / 2))
    oy=$(((h - 480 * scale) / 2))
  fi
  pic="$((640 * scale))x$((480 * scale))+$ox+$oy"

  X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
  # Window coordinates in the middle of the PC pixel, so that the mapping is
  # tested and not the rounding.
  local h=$((scale / 2))
  X mousemove --window "$wid" $((ox + 100 * scale + h)) $((oy + 200 * scale + h)) click 1
  sleep 0.2
  X mousemove --window "$wid" $((ox + 300 * scale + h)) $((oy + 150 * scale + h)) click 1
  sleep 0.2
  X key --delay 60 a Z 1 adiaeresis KP_End Up F2 ctrl+a
  sleep 0.3

  if [ "$scale" = 1 ] && [ -z "$size" ]; then
    # The pointer shows at (300, 150) over the picture and nowhere else.
    local pointer=
    for _ in $(seq 30); do
      grab "$work/pointer.rgb" || { sleep 0.2; continue; }
      [ "$keep" = 1 ] && timeout 20 import -window "$wid" "$work/pointer.png"
      pointer=$(cmp -l "$work/pointer.rgb" "$work/headless.rgb" | awk '
        { p = int(($1 - 1) / 3); x = p % 640; y = int(p / 640)
          n++; if (x < 300 || x > 310 || y < 150 || y > 168) out++ }
        END { printf "%d %d", n, out }')
      [ "${pointer% *}" -gt 0 ] && [ "${pointer#* }" = 0 ] && break
      sleep 0.2
    done
    [ "${pointer% *}" -gt 0 ] || fail "the pointer is not drawn at (300, 150) (bytes: $pointer)"
    [ "${pointer#* }" = 0 ] ||
      fail "the picture with the pointer differs outside the pointer's box (bytes: $pointer)"
  fi

  X key h
  expect_picture "window$scale$size"
  if [ -n "$size" ]; then
    black "${ox}x${size#*x}+0+0" && black "${size%x*}x${oy}+0+0" ||
      fail "$size: the border around the picture is not black"
  fi
  X key q
  wait "$demo_pid"
  status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "scale $scale: the demo ended with status $status"
}

window_session 1 plain

# A notice shows in the title for a few seconds, then the title names the
# program again; the program goes on meanwhile.
RETROPC_DISPLAY=window RETROPC_SCALE=1 timeout 60 "$demo" >"$work/notice.out" \
  2>"$work/notice.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
X key n
title=
for _ in $(seq 20); do
  title=$(X getwindowname "$wid")
  [ "$title" != WINDOWDEMO ] && break
  sleep 0.1
done
[ "$title" = "WINDOWDEMO - NOTIZ" ] || fail "the notice is not in the title (it is '$title')"
sleep 2
[ "$(X getwindowname "$wid")" = "WINDOWDEMO - NOTIZ" ] || fail "the notice left the title early"
for _ in $(seq 60); do
  title=$(X getwindowname "$wid")
  [ "$title" = WINDOWDEMO ] && break
  sleep 0.1
done
[ "$title" = WINDOWDEMO ] || fail "after the notice the title is '$title'"
X key q
wait "$demo_pid"
status=$?
demo_pid=
[ "$status" = 0 ] || fail "after a notice the demo ended with status $status"

# Ctrl+F5 saves the picture as the headless host's `shot` makes it (pointer
# left out) into the pictures folder, here the home folder, and says so in
# the title; the program gets no F5. A folder that cannot be written is
# reported in the title and the program goes on.
screenshot_session() {
  local home=$1
  HOME=$home XDG_CONFIG_HOME=$home RETROPC_DISPLAY=window RETROPC_SCALE=1 timeout 60 "$demo" \
    >"$work/shot.out" 2>"$work/shot.err" </dev/null &
  demo_pid=$!
  wid=$(X search --sync --limit 1 --name '^WINDOWDEMO$') || fail "no window titled WINDOWDEMO"
  X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
  X mousemove --window "$wid" 100 200 click 1
  sleep 0.2
  X mousemove --window "$wid" 300 150 click 1
  sleep 0.2
  X key --delay 60 a Z 1 adiaeresis KP_End Up F2 ctrl+a h ctrl+F5
  for _ in $(seq 30); do
    title=$(X getwindowname "$wid")
    [ "$title" != WINDOWDEMO ] && break
    sleep 0.1
  done
  # Hidden and shown again (what minimising does), the window shows it all.
  X windowunmap --sync "$wid"
  sleep 0.3
  X windowmap --sync "$wid"
  pic=640x480+0+0
  expect_picture "shown-again"
  X key q
  wait "$demo_pid"
  status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "after Ctrl+F5 the demo ended with status $status"
}
mkdir -p "$work/home"
screenshot_session "$work/home"
shots=("$work"/home/WINDOWDEMO_*.png)
[ -f "${shots[0]}" ] || fail "Ctrl+F5 saved no picture in the home folder (title: $title)"
[[ "${shots[0]}" =~ WINDOWDEMO_[0-9]{4}-[0-9]{2}-[0-9]{2}_[0-9]{2}-[0-9]{2}-[0-9]{2}\.png$ ]] ||
  fail "the picture's name ${shots[0]} does not give the program and the time"
[ "$title" = "WINDOWDEMO - picture saved as ${shots[0]}" ] || fail "after Ctrl+F5 the title is '$title'"
timeout 20 stream -map rgb -storage-type char "${shots[0]}" "$work/saved.rgb" ||
  fail "cannot read the saved picture"
cmp -s "$work/saved.rgb" "$work/headless.rgb" ||
  fail "the saved picture is not the headless one (the program got F5, or the pointer is in it)"

screenshot_session "$work/no-such-folder"
[[ "$title" == "WINDOWDEMO - picture not saved: "* ]] ||
  fail "a picture that cannot be written does not say so in the title (it is '$title')"
window_session 2 terminal
window_session 1 plain 1400x1100
# The same through an SDL renderer (where a graphics processor would scale),
# which gets only the changed rectangles as well.
export SDL_RENDER_DRIVER=software
window_session 1 plain
unset SDL_RENDER_DRIVER

# The exit screen on the terminal: its text, in its colours, attributes reset.
dump=$work/typescript2
grep -q "FENSTER-DEMO ENDE" "$dump" || fail "the last text screen is not on the terminal"
grep -q $'\e\\[38;2;255;255;85;48;2;0;0;0m' "$dump" ||
  fail "the exit text is not in its colour (yellow on black)"
grep -q $'\e\\[0m' "$dump" || fail "the terminal's attributes are not reset"

echo "PASS: window picture equals the headless picture at scale 1 and 2 and letterboxed"
