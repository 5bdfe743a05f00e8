#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The terminal host's figures beside the window host's, in one run: INSTALL
# at rest and per menu move, ZECHOMAT at rest and under a pointer sweep over
# its toolbar, start to the first complete frame (terminal_bench on a pseudo
# terminal answering as a sixel terminal; window_bench.sh under Xvfb).
# Usage: terminal_bench.sh BUILD_DIR [SECONDS]
set -uo pipefail

build=${1:?usage: terminal_bench.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
[ -x "$build/bench/terminal_bench" ] || { echo "$build/bench/terminal_bench is not built" >&2; exit 1; }
echo "== terminal host ($(nproc) cores)"
"$build/bench/terminal_bench" "$build/disk" || exit 1
echo "== window host"
bash "$(dirname "$0")/window_bench.sh" "$build" "$seconds"
