#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A reinstall in the window cut short by SIGHUP, SIGTERM or SIGKILL at many
# moments leaves each of the seven files the old one or the new one, byte for
# byte, and after the next start no temporary file; HUP and TERM switch the PC
# off as the close box does, with status 128 + the signal, also while the
# window only waits.
# The moments: 8 per signal, evenly from the keystroke that starts the copy
# to 15 ms after an uncut copy has ended (about every 7 ms here). A
# window's start costs most of a second, and the keystroke's way through the
# X server varies by milliseconds: finer steps would buy nothing. The
# headless kill test (tests/e2e/kill_test.cpp) steps every millisecond.
# Usage: kill_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: kill_test.sh BUILD_DIR}
test_name=kill_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool cmp
[ -x "$build/disk/INSTALL.EXE" ] || fail "INSTALL.EXE is not built"
start_xvfb 1024x768

files=(ZECHOMAT.EXE ZECHOMAT.ICN ZECHOMAT.LEX ZECHOMAT.DOC MUSTER1.ZEC MUSTER2.ZEC MUSTER3.ZEC)
disk=$work/disk
cp -r "$build/disk" "$disk"
target=$disk/ZECHOMAT

# An older installation in C:\ZECHOMAT\, the target INSTALL proposes.
put_old() {
  rm -rf "$target" && mkdir -p "$target"
  for f in "${files[@]}"; do printf 'an older %s\n' "$f" >"$target/$f"; done
}
# Each target the old file or the new one; nothing else but temporaries.
check_targets() { # WHEN
  local f
  for f in "${files[@]}"; do
    if ! cmp -s "$target/$f" "$disk/$f" && ! cmp -s "$target/$f" <(printf 'an older %s\n' "$f"); then
      fail "$1: $f is neither old nor new ($(stat -c %s "$target/$f" 2>/dev/null || echo no) bytes)"
    fi
  done
}
# The next start: the same reinstall headless, which looks into the folder.
next_start() { # WHEN
  printf 'key Enter\nkey Enter\nwait 100000\n' >"$work/next.txt"
  RETROPC_DISPLAY=headless RETROPC_INPUT="$work/next.txt" RETROPC_LPT1=none timeout 60 \
    "$disk/INSTALL.EXE" >/dev/null 2>"$work/next.err" </dev/null
  local left
  left=$(cd "$target" && ls -A | sort | tr '\n' ' ')
  [ "$left" = "$(printf '%s\n' "${files[@]}" | sort | tr '\n' ' ')" ] ||
    fail "$1: after the next start the folder holds: $left"
}

# Starts INSTALL in a window and waits for it; sets $pid and $wid.
# The signals go to INSTALL itself: no `timeout` between (the test's own
# time limit stops a hang).
start_window() {
  RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1="${1:-none}" \
    "$disk/INSTALL.EXE" >"$work/window.out" 2>"$work/window.err" </dev/null &
  pid=$!
  demo_pid=$pid
  wid=$(X search --sync --limit 1 --name '^INSTALL$') || fail "no window titled INSTALL"
  X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
  sleep 0.15 # the title screen and the menu
}
ended() { # PID: waits for it; its status in $status
  status=0
  wait "$1" || status=$?
  demo_pid=
}

# --- How long an uncut copy takes after its keystroke. ----------------------
put_old
start_window
X key Return
sleep 0.2
start_ms=$(date +%s%3N)
X key Return
for _ in $(seq 500); do
  cmp -s "$target/MUSTER3.ZEC" "$disk/MUSTER3.ZEC" && break
  sleep 0.01
done
copy_ms=$(($(date +%s%3N) - start_ms))
kill -TERM "$pid"
ended "$pid"
[ "$status" = 143 ] || fail "TERM on the waiting window: status $status, not 143"
check_targets "the uncut copy"
for f in "${files[@]}"; do cmp -s "$target/$f" "$disk/$f" || fail "the uncut copy left $f old"; done

# --- A signal at each moment of the copy. -------------------------------------
moments=0
step=$(((copy_ms + 15) / 7))
[ "$step" -ge 1 ] || step=1
for sig in HUP TERM KILL; do
  for ((at = 0; at <= copy_ms + 15; at += step)); do
    when="$sig after $at ms"
    put_old
    start_window
    X key Return
    sleep 0.1
    X key Return
    sleep "$(printf '0.%03d' "$at")"
    kill -s "$sig" "$pid" 2>/dev/null
    ended "$pid"
    case $sig in
      HUP) [ "$status" = 129 ] || fail "$when: status $status, not 129" ;;
      TERM) [ "$status" = 143 ] || fail "$when: status $status, not 143" ;;
    esac
    check_targets "$when"
    next_start "$when"
    moments=$((moments + 1))
  done
done

echo "PASS: $moments signals during a reinstall in the window (the copy takes $copy_ms ms) left every file old or new"
