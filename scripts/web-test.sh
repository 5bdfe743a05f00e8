#!/usr/bin/env bash
# Builds the web page and runs its tests in Debian's chromium, headless,
# driven by puppeteer-core (npm, from the committed lock file). With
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
# One browser at a time: the files' tests run one after the other.
node --test --test-concurrency=1 "${reporters[@]}" tests/web/page.test.js tests/web/storage.test.js tests/web/app.test.js \
  tests/web/a11y.test.js tests/web/serve.test.js
