#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The whole build and every test again with AddressSanitizer (leaks included)
# and UndefinedBehaviorSanitizer, in build-asan/ (clang). Any report fails the
# test it happens in; the only leaks let pass are the system libraries' ones
# that tests/sanitizers/lsan.supp names.
set -euo pipefail
cd "$(dirname "$0")/../.."

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
# Quoted: the sanitizers' option parser splits a bare value at a space.
export LSAN_OPTIONS="suppressions=\"$PWD/tests/sanitizers/lsan.supp\":print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 900 -E '^window\.'
# The real-window tests time frames on a shared X server: one at a time.
ctest --test-dir build-asan --output-on-failure --timeout 900 -R '^window\.'
