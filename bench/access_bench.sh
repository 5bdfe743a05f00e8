#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the window's accessibility costs: ZECHOMAT of this build and of
# another (the one before it) side by side under Xvfb with no
# accessibility bus, taking turns, at rest and while the pointer sweeps the
# toolbar at 40 moves a second: CPU in % of one core (from /proc/PID/stat)
# and resident memory after the sweep; then this build again inside a D-Bus
# session with at-spi2-core's bus and a client that follows every event
# (an accessibility client as a screen reader is), and with Orca itself
# where it is installed, their figures reported.
# Usage: access_bench.sh BUILD_DIR OTHER_BUILD_DIR [SECONDS] [ROUNDS]
set -uo pipefail

build=${1:?usage: access_bench.sh BUILD_DIR OTHER_BUILD_DIR [SECONDS] [ROUNDS]}
other=${2:?usage: access_bench.sh BUILD_DIR OTHER_BUILD_DIR [SECONDS] [ROUNDS]}
seconds=${3:-10}
rounds=${4:-3}
for f in "$build/disk/ZECHOMAT.EXE" "$other/disk/ZECHOMAT.EXE"; do
  [ -x "$f" ] || { echo "$f is not built" >&2; exit 1; }
done
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (see scripts/packages.txt)" >&2; exit 1; }
done

test_name=access_bench
# shellcheck source=tests/window/xvfb.bash
source "$(dirname "$0")/../tests/window/xvfb.bash"
start_xvfb 1280x1024
xdotool mousemove 0 0
# No accessibility bus for the side-by-side figures, whatever this session has.
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export RETROPC_LPT1=none RETROPC_SCALE=1 RETROPC_DATE=2027-01-04
hz=$(getconf CLK_TCK)
mkdir "$work/this" "$work/other"
cp -r "$build/disk" "$work/this/disk"
cp -r "$other/disk" "$work/other/disk"
# The bridge's module where the window looks for it: beside the disk.
[ -d "$build/zechomat-host" ] && cp -r "$build/zechomat-host" "$work/this/zechomat-host"

ticks() { awk '{ print $14 + $15 }' "/proc/$demo_pid/stat"; }
now() { date +%s.%N; }
cpu_during() {  # % of one core while "$@" runs
  local c0 t0 c1 t1
  c0=$(ticks)
  t0=$(now)
  "$@"
  c1=$(ticks)
  t1=$(now)
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "%.3f", 100 * (c1 - c0) / hz / (t1 - t0) }'
}
rss() { awk '/^VmRSS/ { printf "%.2f", $2 / 1024 }' "/proc/$demo_pid/status"; }

sweep() {
  local moves=() n=$((seconds * 40)) i x
  for ((i = 0; i < n; i++)); do
    x=$(((i * 7) % 540))
    [ "$x" -gt 270 ] && x=$((540 - x))
    moves+=(mousemove --window "$wid" "$x" $((36 + i % 24)) sleep 0.025)
  done
  xdotool "${moves[@]}"
}

start() {  # DIR: ZECHOMAT of that disk in a window, waiting for the user
  "$1/ZECHOMAT.EXE" >"$work/out" 2>"$work/err" </dev/null &
  demo_pid=$!
  wid=$(timeout 20 xdotool search --sync --limit 1 --name '^ZECHOMAT$') || {
    echo "no ZECHOMAT window" >&2
    exit 1
  }
  sleep 2
}
stop() {
  kill "$demo_pid" 2>/dev/null
  wait "$demo_pid" 2>/dev/null
  demo_pid=
}

# One round of one build: rest, sweep, memory.
round() {  # DIR NAME
  start "$1"
  local rest sweeping
  rest=$(cpu_during sleep "$seconds")
  sweeping=$(cpu_during sweep)
  echo "$2 $rest $sweeping $(rss)" >>"$work/figures"
  stop
}

echo "access_bench: $(nproc) cores, Xvfb 1280x1024x24, scale 1, ${seconds} s per figure, $rounds rounds"
: >"$work/figures"
for ((r = 0; r < rounds; r++)); do
  round "$work/other/disk" other
  round "$work/this/disk" this
done
awk '
  { n[$1]++; rest[$1] += $2; sweep[$1] += $3; mem[$1] += $4 }
  END {
    for (b in n) { rest[b] /= n[b]; sweep[b] /= n[b]; mem[b] /= n[b] }
    printf "no bus, other build:   at rest %.3f %%, sweep %.3f %%, %.2f MB resident\n", rest["other"], sweep["other"], mem["other"]
    printf "no bus, this build:    at rest %.3f %%, sweep %.3f %%, %.2f MB resident\n", rest["this"], sweep["this"], mem["this"]
    printf "difference:            at rest %+.3f points, sweep %+.3f points, %+.2f MB\n", rest["this"] - rest["other"], sweep["this"] - sweep["other"], mem["this"] - mem["other"]
  }' "$work/figures"

# --- With the accessibility bus and a client following every event. ----------
# A session bus of the bench's own, the accessibility bus on it.
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
  { echo "cannot start a session bus" >&2; exit 1; }
bus_pid=$(cat "$work/bus.pid")
DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
export DBUS_SESSION_BUS_ADDRESS
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
for _ in $(seq 100); do
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
cat >"$work/listener.py" <<'END'
import pyatspi
pyatspi.Registry.registerEventListener(lambda event: None, "object", "focus", "window")
pyatspi.Registry.start()
END
/usr/bin/python3 "$work/listener.py" 2>/dev/null &
listener_pid=$!
start "$work/this/disk"
rest=$(cpu_during sleep "$seconds")
sweeping=$(cpu_during sweep)
echo "with the bus and a client, this build: at rest $rest %, sweep $sweeping %, $(rss) MB resident"
stop
kill "$listener_pid" 2>/dev/null
wait "$listener_pid" 2>/dev/null

# And with Orca itself (speaking into a log), where it is installed.
pids=()
if command -v orca >/dev/null && command -v speech-dispatcher >/dev/null; then
  # shellcheck source=bench/orca_session.bash
  source "$(dirname "$0")/orca_session.bash"
  export HOME=$work/home
  mkdir -p "$HOME"
  if start_orca; then
    start "$work/this/disk"
    rest=$(cpu_during sleep "$seconds")
    sweeping=$(cpu_during sweep)
    echo "with the bus and Orca, this build:      at rest $rest %, sweep $sweeping %, $(rss) MB resident"
    stop
  fi
fi
for pid in "${pids[@]}" "$launcher_pid"; do kill "$pid" 2>/dev/null; done
wait "${pids[@]}" "$launcher_pid" 2>/dev/null
kill "$bus_pid" 2>/dev/null
