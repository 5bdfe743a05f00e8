#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What Orca says of ZECHOMAT's window: Debian's Orca in a session of the
# bench's own (Xvfb, a session bus, at-spi2-core's accessibility bus) speaks
# through a speech-dispatcher whose only output module writes each text to
# a log. ZECHOMAT loads MUSTER1 and opens its curve by key (Ctrl+L, Enter,
# Tab to Blutalkohol, Enter). Reports what was heard, whether the peak
# (2,40) and rows of the curve were among it, and how long it all took.
# Usage: orca_bench.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: orca_bench.sh BUILD_DIR}
for tool in Xvfb xdotool orca speech-dispatcher dbus-daemon; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install orca speech-dispatcher)" >&2; exit 1; }
done
[ -x "$build/disk/ZECHOMAT.EXE" ] || { echo "$build/disk/ZECHOMAT.EXE is not built" >&2; exit 1; }

test_name=orca_bench
# shellcheck source=tests/window/xvfb.bash
source "$(dirname "$0")/../tests/window/xvfb.bash"
# shellcheck source=bench/orca_session.bash
source "$(dirname "$0")/orca_session.bash"
started=$(date +%s.%N)
start_xvfb 1024x768
xdotool mousemove 1023 767
cp -r "$build/disk" "$work/disk"
cp -r "$build/zechomat-host" "$work/zechomat-host"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A session bus and the accessibility bus on it.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
  { echo "cannot start a session bus" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait "${pids[@]}" 2>/dev/null
  kill "$(cat "$work/bus.pid")" 2>/dev/null
  cleanup
}
trap finish EXIT
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done

start_orca || exit 1
echo "--- Orca at its start:"
cat "$work/heard.txt"
: >"$work/heard.txt"

RETROPC_SCALE=1 RETROPC_LPT1=none "$work/disk/ZECHOMAT.EXE" >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
pids+=("$demo_pid")
wid=$(timeout 20 xdotool search --sync --limit 1 --name '^ZECHOMAT$') || { echo "no window" >&2; exit 1; }
xdotool windowfocus --sync "$wid" 2>/dev/null
# Waits until Orca has said something with $1 in it.
await_heard() {
  for _ in $(seq 150); do
    grep -qF -- "$1" "$work/heard.txt" && return 0
    sleep 0.1
  done
  echo "(not heard: $1)"
  return 1
}
xdotool key ctrl+l
await_heard MUSTER1
xdotool key Return
await_heard "OK - DATEN IM SPEICHER"
xdotool key Tab Tab Tab Tab Tab shift+Tab
await_heard Blutalkohol
xdotool key Return
await_heard "2,40"
sleep 1
echo "--- Orca in the window:"
cat "$work/heard.txt"
peak=no
grep -qF "2,40" "$work/heard.txt" && peak=yes
rows=$(grep -cE '(^| )[0-9]+ [0-9],[0-9][0-9]' "$work/heard.txt")
ended=$(date +%s.%N)
echo "---"
echo "peak 2,40 heard: $peak; lines of the curve heard: $rows"
awk -v a="$started" -v b="$ended" 'BEGIN { printf "orca_bench took %.1f s\n", b - a }'
