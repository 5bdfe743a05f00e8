#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The test command's last line, from results CTest and node wrote (results/:
# a passing CTest run; one with a failure, a skip, a test that could not run
# and a timeout; node's TAP with a failing subtest and a file that did not
# load): the counts, the names of what failed, the status.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
summary="$here/../../scripts/test-summary.sh"
r=$here/results
failures=0

# case EXPECTED_STATUS EXPECTED_LINE RUN...
case_of() {
  local status=$1 expected=$2
  shift 2
  local line
  line=$(bash "$summary" "$@")
  local got=$?
  if [ "$line" != "$expected" ] || [ "$got" != "$status" ]; then
    echo "FAIL: $*"
    echo "  expected (status $status): $expected"
    echo "  got      (status $got): $line"
    failures=$((failures + 1))
  fi
}

case_of 0 "1 passed, 0 failed" "native=$r/passed.xml"
case_of 0 "2 passed, 0 failed" "native=$r/passed.xml" "figures=$r/passed.xml"
case_of 1 "1 passed, 3 failed (1 skipped): bad one, missing, slow" "native=$r/mixed.xml"
case_of 1 "2 passed, 2 failed (1 skipped): sub b, tests/web/b.test.js" "web=$r/mixed.tap"
case_of 1 "1 passed, 1 failed: the web tests (no results)" \
  "native=$r/passed.xml" "the web tests=$r/nothing.tap"
case_of 1 "3 passed, 6 failed (2 skipped): bad one, missing, slow, sub b, tests/web/b.test.js, figures (no results)" \
  "native=$r/mixed.xml" "web=$r/mixed.tap" "figures=$r/nothing.xml"

exit $((failures > 0))
