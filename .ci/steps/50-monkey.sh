#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Random sessions of ZECHOMAT and INSTALL (scripts/monkey.sh) for a fixed set
# of seeds, on the sanitizer build of step 30 when it is there, then sessions
# cut short by a signal at a random moment, checked for whole drives and no
# temporary file after the next start. A failing session is kept under
# BUILD/monkey/ with its script.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build
[ -x build-asan/disk/ZECHOMAT.EXE ] && build=build-asan
bash scripts/monkey.sh 1-60 400 "$build"
bash scripts/monkey.sh --signals 1-24 300 "$build"
