#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Cost of one input-script step in a long headless ZECHOMAT session: the
# blood-alcohol window, its consumption dialog filled glass by glass, the
# person dialog, closed and opened again, ROUNDS times over. Prints the time
# per step, the best of RUNS runs, with the start-up taken out (a run of one
# round is timed the same way and subtracted).
# Usage: session_steps.sh BUILD_DIR [ROUNDS] [RUNS]
set -euo pipefail

build=${1:?usage: session_steps.sh BUILD_DIR [ROUNDS] [RUNS]}
rounds=${2:-100}
runs=${3:-5}
program=$build/disk/ZECHOMAT.EXE
[ -x "$program" ] || { echo "ZECHOMAT.EXE is not built in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/session_steps.XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/session_round.sh
source "$(dirname "$0")/session_round.sh"

# Best wall time in ns of RUNS runs of the script; the run ends when the script does.
best_ns() {
  local script=$1 best=
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    RETROPC_DISPLAY=headless RETROPC_INPUT=$script RETROPC_DATE=1996-03-05 \
      "$program" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    local t=$((end - start))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}

write_script 1 "$work/one.txt"
write_script "$rounds" "$work/long.txt"
steps_per_round=$((2 * ${#round[@]}))
one=$(best_ns "$work/one.txt")
long=$(best_ns "$work/long.txt")
steps=$(((rounds - 1) * steps_per_round))
echo "steps: $((rounds * steps_per_round)) in ${rounds} rounds; best of ${runs} runs; $(nproc) cores"
echo "whole run: $((long / 1000000)) ms; start-up and one round: $((one / 1000000)) ms"
awk -v d=$((long - one)) -v n="$steps" 'BEGIN { printf "per step: %.1f us\n", d / n / 1000 }'
