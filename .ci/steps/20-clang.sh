#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The whole build and every test a second time with clang, in build-clang/:
# warnings are errors, so the project must build warning-free with gcc (the
# test command's build/) and with clang.
set -euo pipefail
cd "$(dirname "$0")/../.."

# shellcheck source=scripts/packages.sh
source scripts/packages.sh
command -v clang++ >/dev/null || install_packages clang

cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-clang -j "$(nproc)"
ctest --test-dir build-clang --output-on-failure -j "$(nproc)" --timeout 600
