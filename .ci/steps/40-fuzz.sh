#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the libFuzzer targets in build-fuzz/ and runs each for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=scripts/packages.sh
source scripts/packages.sh
mapfile -t need < <(missing_packages clang libclang-rt-14-dev)
[ ${#need[@]} -eq 0 ] || install_packages "${need[@]}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZECHOMAT_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)"
for src in tests/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  echo "-- fuzz $name"
  bash scripts/fuzz.sh "$name" 30 >"build-fuzz/$name.log" 2>&1 || { tail -n 60 "build-fuzz/$name.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "build-fuzz/$name.log" || true
done
