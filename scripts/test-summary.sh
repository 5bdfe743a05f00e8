#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The test command's last line: counts the results of every test run named,
# CTest's JUnit files (*.xml) and node's TAP files (*.tap) alike, as
# "N passed, N failed" (and how many were skipped), naming each test that
# failed. A run that left no results counts as one failure of its own.
# Status 1 when any failed.
# Usage: test-summary.sh WHAT=FILE...   (WHAT names the run in the line)
set -uo pipefail

junit_results() { # a test case's status: run, fail, notrun or disabled
  # CTest fails a test it could not run; one that asked to be skipped passes
  # neither (SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION).
  awk '/<testcase / {
    name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
    gsub(/&quot;/, "\"", name); gsub(/&apos;/, "\047", name)
    gsub(/&lt;/, "<", name); gsub(/&gt;/, ">", name); gsub(/&amp;/, "\\&", name)
    status = $0; sub(/.* status="/, "", status); sub(/".*/, "", status)
    asked = 0
  }
  /<skipped message="SKIP_/ { asked = 1 }
  /<\/testcase>/ {
    if (status == "run") print "pass " name
    else if (status == "disabled" || (status == "notrun" && asked)) print "skip " name
    else print "fail " name
  }' "$1"
}
tap_results() { # every test without subtests, by its own line
  awk '/^ *(not )?ok [0-9]+ - / {
    match($0, /^ */); depth = RLENGTH
    parent = (depth + 4) in seen
    for (d in seen) if (d + 0 > depth) delete seen[d]
    seen[depth] = 1
    if (parent) next
    name = $0
    sub(/^ *(not )?ok [0-9]+ - /, "", name)
    sub(/ # (SKIP|TODO).*$/, "", name)
    if ($0 ~ / # (SKIP|TODO)/) print "skip " name
    else if ($0 ~ /^ *not ok/) print "fail " name
    else print "pass " name
  }' "$1"
}

all=$(for run in "$@"; do
  what=${run%%=*} file=${run#*=}
  if [ ! -s "$file" ]; then
    echo "fail $what (no results)"
  elif [[ $file == *.tap ]]; then
    tap_results "$file"
  else
    junit_results "$file"
  fi
done)

count() { grep -c "^$1 " <<<"$all"; }
line="$(count pass) passed, $(count fail) failed"
[ "$(count skip)" = 0 ] || line+=" ($(count skip) skipped)"
[ "$(count fail)" = 0 ] ||
  line+=": $(awk '/^fail / { printf "%s%s", n++ ? ", " : "", substr($0, 6) }' <<<"$all")"
echo "$line"
[ "$(count fail)" = 0 ]
