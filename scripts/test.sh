#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds everything and runs every test: the native build's, then the web
# page's in a real browser, then the manual's figures once more, now that the
# web page's disk is built too. Ends with one line for all of them,
# "N passed, N failed", naming what failed; the status is 1 when any failed.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh || { echo "0 passed, 1 failed: the build"; exit 1; }

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600 \
  --output-junit "$results/native.xml"
WEB_TEST_TAP=$results/web.tap bash scripts/web-test.sh
ctest --test-dir build --output-on-failure -R '^ManualFigures\.' \
  --output-junit "$results/figures.xml"

bash scripts/test-summary.sh "the native tests=$results/native.xml" \
  "the web tests=$results/web.tap" "the manual's figures=$results/figures.xml"
