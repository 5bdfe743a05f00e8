#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page, checks the types of its modules (npm's typescript)
# and runs its tests in Debian's chromium, headless, driven by
# puppeteer-core (npm, from the committed lock file). With
# WEB_TEST_TAP set, the results go to that file as TAP as well.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v chromium >/dev/null || missing+=(chromium)
command -v npm >/dev/null || missing+=(npm)
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
[ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"

bash scripts/web.sh --build
npm ci --no-audit --no-fund --loglevel=error
reporters=()
[ -z "${WEB_TEST_TAP:-}" ] ||
  reporters=(--test-reporter=spec --test-reporter-destination=stdout
    --test-reporter=tap "--test-reporter-destination=$WEB_TEST_TAP")
# The page's modules carry their types (// @ts-check): checked first.
npx --no-install tsc --noEmit -p web/host
# One browser at a time: the files' tests run one after the other (the
# modules' own tests need none).
node --test --test-concurrency=1 "${reporters[@]}" tests/web/modules.test.js tests/web/page.test.js tests/web/storage.test.js tests/web/app.test.js \
  tests/web/a11y.test.js tests/web/serve.test.js
