#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# How long after a 2 s pointer sweep the terminal's last frame arrives over a
# link of 16 KiB/s (a pseudo terminal whose far end carries no more, holding
# the rest as an SSH connection does). Prints the figure in milliseconds.
# Usage: bash bench/terminal_slow_link.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/tests/test_terminal_runtime_test" \
  --gtest_filter=TerminalRuntime.ASlowLinkShowsTheNewestPictureWithoutBacklog \
  --gtest_output=xml:"$out" >/dev/null || true
ms=$(grep -o 'last_frame_after_sweep_ms" value="[0-9]*' "$out" | grep -o '[0-9]*$')
echo "terminal, 16 KiB/s link: last frame ${ms} ms after a 2 s sweep"
