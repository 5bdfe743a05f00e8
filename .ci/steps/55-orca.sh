#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Orca itself in ZECHOMAT's window (bench/orca_bench.sh, well under a minute):
# what it says when MUSTER1 is loaded and its curve opened by key, reported
# in the log. The step fails when Orca did not hear the peak.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(bash bench/orca_bench.sh build 2>&1) || { echo "$out"; exit 1; }
echo "$out"
grep -q '^peak 2,40 heard: yes' <<<"$out"
