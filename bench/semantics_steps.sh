#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# What the screen's meaning adds to a headless script step: the instructions
# (counted by valgrind, so the figure does not move with the machine's load)
# of the session in session_round.sh, for a build without it and one with it,
# side by side, with the start-up taken out (a one-round run is subtracted).
# Usage: semantics_steps.sh BUILD_BEFORE BUILD_AFTER [ROUNDS]
set -euo pipefail
before=${1:?usage: semantics_steps.sh BUILD_BEFORE BUILD_AFTER [ROUNDS]}
after=${2:?usage: semantics_steps.sh BUILD_BEFORE BUILD_AFTER [ROUNDS]}
rounds=${3:-30}
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/semantics_steps.XXXXXX")
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/session_round.sh
source "$(dirname "$0")/session_round.sh"
write_script 1 "$work/one.txt"
write_script "$rounds" "$work/long.txt"

instructions() {
  RETROPC_DISPLAY=headless RETROPC_INPUT=$2 RETROPC_DATE=1996-03-05 \
    valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$1/disk/ZECHOMAT.EXE" 2>&1 \
    >/dev/null | sed -n 's/.*Collected : //p'
}
steps=$(((rounds - 1) * 2 * ${#round[@]}))
per_step() { echo $((($(instructions "$1" "$work/long.txt") - $(instructions "$1" "$work/one.txt")) / steps)); }
b=$(per_step "$before")
a=$(per_step "$after")
echo "instructions per script step, $steps steps: before $b, after $a"
awk -v a="$a" -v b="$b" 'BEGIN { printf "the screen'"'"'s meaning adds %.1f %%\n", (a - b) * 100.0 / b }'
