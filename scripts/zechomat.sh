#!/usr/bin/env bash
# Builds everything and starts ZECHOMAT in a window from build/disk/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/disk
exec ./ZECHOMAT.EXE
