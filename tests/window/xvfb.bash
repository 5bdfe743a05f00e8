# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the window tests (sourced; not a test itself): a work folder,
# failure reports, an X display of our own, and the demo's headless picture.
# Set `build` (the build folder) and `test_name` before sourcing.

demo=$build/tests/fixtures/windowdemo
work=$(mktemp -d "${TMPDIR:-/tmp}/$test_name.XXXXXX")
# A session bus that is not there: without one, the window's libraries would
# start their own (dbus-launch and a dbus-daemon) on the bare X server, which
# outlive the test.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
keep=${WINDOW_TEST_KEEP:-0}  # 1: keep the pictures for a look
xvfb_pid=
wm_pid=
demo_pid=

cleanup() {
  for pid in "$demo_pid" "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  done
  wait 2>/dev/null
  if [ "$keep" = 1 ]; then echo "files kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.err "$work"/*.log; do
    [ -s "$f" ] && { echo "--- $f" >&2; tail -n 20 "$f" >&2; }
  done
  keep=1
  exit 1
}

# Ends the test as skipped: CTest counts status 77 as skipped, not passed
# (SKIP_RETURN_CODE in tests/CMakeLists.txt).
skip() {
  echo "SKIP: $*"
  exit 77
}

# Fails unless the demo is built and every named tool is there.
need_tools() {
  [ -x "$demo" ] || fail "$demo is not built"
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages.txt)"
  done
}

# Starts Xvfb with a screen of $1 (WxH) on a display number it picks itself and
# exports DISPLAY; without Xvfb the test is skipped.
start_xvfb() {
  if ! command -v Xvfb >/dev/null; then
    skip "Xvfb is not installed"
  fi
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    skip "Xvfb cannot start: $(tail -n 3 "$work/xvfb.log")"
  fi
  export DISPLAY=":$(head -n 1 "$work/display")"
}

X() { timeout 20 xdotool "$@"; }

# Runs the demo headless under the script $work/script.txt, which takes a
# `shot` of $work/headless.png, and leaves that picture as 640 x 480 raw RGB
# in $1.
headless_picture() {
  RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" timeout 60 "$demo" \
    >"$work/headless.out" 2>"$work/headless.err" </dev/null
  local status=$?
  [ "$status" = 0 ] || fail "the headless run ended with status $status"
  timeout 20 stream -map rgb -storage-type char "$work/headless.png" "$1" ||
    fail "cannot read the headless picture"
  [ "$(stat -c %s "$1")" = $((640 * 480 * 3)) ] || fail "the headless picture is not 640 x 480"
}
