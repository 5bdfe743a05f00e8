#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the window host costs, measured in one run under Xvfb (no window
# manager, no graphics processor): ZECHOMAT at rest and while the pointer
# sweeps its toolbar at 40 moves a second (at scale 1 and 2), at rest after a
# middle click, INSTALL at rest on its menu (text mode, a blinking menu bar)
# and unmapped, resident memory, the time from starting the process to the
# complete main screen in the window, and from an input event to the changed
# picture. CPU is given in % of one core, from /proc/PID/stat; wake-ups are
# the process's voluntary context switches.
# With --paths the sweep, the rest, memory and start-up are measured again
# for each drawing path the host could take (SDL_RENDER_DRIVER names one).
# Usage: window_bench.sh BUILD_DIR [SECONDS] [--paths]
set -uo pipefail

build=${1:?usage: window_bench.sh BUILD_DIR [SECONDS] [--paths]}
seconds=${2:-20}
paths=${3:-}
disk=$build/disk
xframes=$build/tests/fixtures/xframes
for f in "$disk/ZECHOMAT.EXE" "$disk/INSTALL.EXE" "$xframes"; do
  [ -x "$f" ] || { echo "$f is not built" >&2; exit 1; }
done
for tool in Xvfb xdotool stream; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (see scripts/packages.txt)" >&2; exit 1; }
done

# The window tests' work folder and X display: the program is `demo_pid`.
test_name=window_bench
# shellcheck source=tests/window/xvfb.bash
source "$(dirname "$0")/../tests/window/xvfb.bash"
start_xvfb 1280x1024
# The X pointer off the window, so that only the moves below reach the program.
xdotool mousemove 0 0

# The programs keep their files next to them: a copy of the disk.
cp -r "$disk" "$work/disk"
export RETROPC_LPT1=none RETROPC_SCALE=1
hz=$(getconf CLK_TCK)

ticks() { awk '{ print $14 + $15 }' "/proc/$demo_pid/stat"; }
now() { date +%s.%N; }
# % of one core the process used over `seconds` of the command "$@" (or of sleeping).
cpu_during() {
  local c0 t0 c1 t1
  c0=$(ticks)
  t0=$(now)
  "$@"
  c1=$(ticks)
  t1=$(now)
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" -v hz="$hz" \
    'BEGIN { printf "%.2f %% (%.2f s CPU in %.1f s)", 100 * (c1 - c0) / hz / (t1 - t0), (c1 - c0) / hz, t1 - t0 }'
}
wakeups_during() {
  local w0 w1 t0 t1
  w0=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$demo_pid/status")
  t0=$(now)
  "$@"
  w1=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$demo_pid/status")
  t1=$(now)
  awk -v w0="$w0" -v w1="$w1" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", (w1 - w0) / (t1 - t0) }'
}
memory() { awk '/^VmRSS/ { r = $2 } /^VmHWM/ { h = $2 } /^Threads/ { t = $2 }
  END { printf "%.1f MB resident (peak %.1f MB), %d thread(s)", r / 1024, h / 1024, t }' "/proc/$demo_pid/status"; }

start_program() {  # NAME: runs NAME.EXE in a window, waits for it
  "$work/disk/$1.EXE" >"$work/$1.out" 2>"$work/$1.err" </dev/null &
  demo_pid=$!
  wid=$(timeout 20 xdotool search --sync --limit 1 --name "^$1\$") || { echo "no $1 window" >&2; exit 1; }
  sleep 2  # start-up done, the program waits
}
stop_program() {
  kill "$demo_pid" 2>/dev/null
  wait "$demo_pid" 2>/dev/null
  demo_pid=
}

# The main screen as the headless host shows it, and where the pointer is.
cat >"$work/script.txt" <<EOF
shot $work/main.png
state $work/main.json
EOF
RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" "$work/disk/ZECHOMAT.EXE" \
  >/dev/null 2>&1 </dev/null
stream -map rgb -storage-type char "$work/main.png" "$work/main.rgb" || exit 1
px=$(grep -o '"x": *[0-9]*' "$work/main.json" | head -n 1 | grep -o '[0-9]*$')
py=$(grep -o '"y": *[0-9]*' "$work/main.json" | head -n 1 | grep -o '[0-9]*$')

# The sweep: along the toolbar and back, 40 moves a second for `seconds`.
sweep() {
  local moves=() n=$((seconds * 40)) i x
  for ((i = 0; i < n; i++)); do
    x=$(((i * 7) % 540))
    [ "$x" -gt 270 ] && x=$((540 - x))
    moves+=(mousemove --window "$wid" $((x * RETROPC_SCALE)) $(((36 + i % 24) * RETROPC_SCALE)) sleep 0.025)
  done
  local t0 t1
  t0=$(now)
  xdotool "${moves[@]}"
  t1=$(now)
  awk -v n="$n" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.1f", n / (t1 - t0) }' >"$work/rate"
}

startup() {  # the median of five starts
  local runs=() i
  xdotool mousemove 0 0  # off the window, so that the pointer stays where the driver put it
  for i in 1 2 3 4 5; do
    runs+=("$("$xframes" start ZECHOMAT "$work/main.rgb" "$px" "$py" "$work/disk/ZECHOMAT.EXE" |
      awk '/picture/ { print $5 }')")
    sleep 0.3
  done
  printf '%s\n' "${runs[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%s ms (median of %d: %s .. %s)", a[int((NR + 1) / 2)], NR, a[1], a[NR] }'
}
latency() {  # UNDO COMMAND...: the median of ten; UNDO brings back the picture before
  local undo=$1 runs=() i
  shift
  for i in $(seq 10); do
    runs+=("$("$xframes" latency "$wid" "$@" | awk '/changed/ { print $5 }')")
    sleep 0.15
    # shellcheck disable=SC2086  # UNDO is an xdotool command with its arguments
    xdotool $undo
    sleep 0.15
  done
  printf '%s\n' "${runs[@]}" | sort -n | awk '{ a[NR] = $1 } END { printf "%s ms (median of %d, at most %s)", a[int((NR + 1) / 2)], NR, a[NR] }'
}

measure_path() {  # LABEL: the figures of one drawing path
  echo "== $1"
  start_program ZECHOMAT
  echo "ZECHOMAT at rest:             $(cpu_during sleep "$seconds")"
  sweep_cpu=$(cpu_during sweep)
  echo "pointer sweep over toolbar:   $sweep_cpu at $(cat "$work/rate") moves/s"
  echo "memory after the sweep:       $(memory)"
  stop_program
  echo "process start to main screen: $(startup)"
}

echo "window_bench: $(nproc) cores, Xvfb 1280x1024x24, scale 1, ${seconds} s per figure"
measure_path "the host's own choice"

start_program ZECHOMAT
echo "wake-ups at rest:             $(wakeups_during sleep 5) per second"
echo "input to changed picture:"
echo "  pointer move:               $(latency "mousemove --window $wid 300 300" xdotool mousemove --window "$wid" 420 320)"
echo "  Ctrl+R (calculator opens):  $(latency "key Escape" xdotool key ctrl+r)"
# A release of the middle button, which ZECHOMAT never asks about, stays unread.
xdotool mousemove --window "$wid" 400 300 click 2
sleep 1
echo "at rest after a middle click: $(cpu_during sleep 5)"
stop_program

RETROPC_SCALE=2
start_program ZECHOMAT
echo "sweep at scale 2:             $(cpu_during sweep) at $(cat "$work/rate") moves/s"
stop_program
RETROPC_SCALE=1

start_program INSTALL
echo "INSTALL's menu at rest:       $(cpu_during sleep "$seconds"), $(wakeups_during sleep 5) wake-ups/s"
echo "INSTALL memory:               $(memory)"
# Unmapped (what minimising does to the window) it shows nothing, blinks nothing.
xdotool windowunmap "$wid"
sleep 1
echo "INSTALL unmapped:             $(cpu_during sleep 5), $(wakeups_during sleep 5) wake-ups/s"
xdotool windowmap "$wid"
stop_program

if [ "$paths" = --paths ]; then
  export SDL_RENDER_DRIVER=software
  measure_path "SDL's software renderer (SDL_RENDER_DRIVER=software)"
  export SDL_RENDER_DRIVER=opengl
  measure_path "SDL's OpenGL renderer (SDL_RENDER_DRIVER=opengl; llvmpipe here)"
fi
