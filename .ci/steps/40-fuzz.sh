#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ and runs each for 30 seconds.
set -euo pipefail
cd "$(dirname "$0")/../.."

need=()
for pkg in clang libclang-rt-14-dev; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q || true
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${need[@]}"
fi

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZECHOMAT_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz -j "$(nproc)"
for src in tests/fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  echo "-- fuzz $name"
  bash scripts/fuzz.sh "$name" 30 >"build-fuzz/$name.log" 2>&1 || { tail -n 60 "build-fuzz/$name.log"; exit 1; }
  grep -E '^stat::number_of_executed_units|^Done' "build-fuzz/$name.log" || true
done
