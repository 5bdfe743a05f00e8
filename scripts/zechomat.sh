#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds what ZECHOMAT needs to start (the disk in build/disk/ and the tools
# that make its files, no tests) and starts it in a window from there.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh disk
cd build/disk
exec ./ZECHOMAT.EXE
