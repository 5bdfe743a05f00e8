#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Runs one libFuzzer target for SECONDS seconds: icons, lexicon, data,
# documentation, script, settings, terminal or text_view (tests/fuzz/NAME.cpp). Builds the fuzz
# build in build-fuzz/ (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# when needed. It starts from the seeds of tests/fuzz/corpus/NAME/ and what
# earlier runs found (build-fuzz/corpus/NAME/); a crash is kept in
# build-fuzz/artifacts/NAME/ and makes the run fail.
# Usage: fuzz.sh NAME SECONDS [LIBFUZZER OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."

name=${1:?usage: fuzz.sh NAME SECONDS [OPTIONS...]}
seconds=${2:?usage: fuzz.sh NAME SECONDS [OPTIONS...]}
shift 2
[ -f "tests/fuzz/$name.cpp" ] || { echo "no fuzz target $name (tests/fuzz/$name.cpp)" >&2; exit 2; }

if [ ! -f build-fuzz/CMakeCache.txt ]; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZECHOMAT_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build build-fuzz -j "$(nproc)" --target "fuzz_$name" >/dev/null

mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts/$name"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each run takes a few ms; 10 s for one input means it hangs.
"build-fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$name/" "$@" \
  "build-fuzz/corpus/$name" "tests/fuzz/corpus/$name"
