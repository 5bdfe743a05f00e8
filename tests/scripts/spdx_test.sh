#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# scripts/spdx.sh on a folder of one file of each kind: the licence line in
# the file's own comment style, after a line that must stay first, nothing
# done to a file that has it or is no source, the file's mode kept; a second
# run and --check find nothing to do. Then every source file of this
# checkout carries the line.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
spdx="$root/scripts/spdx.sh"
id="SPDX-License-Identifier: GPL-2.0-or-later"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# name | content before (\n between lines) | content after
cases=(
  "a.cpp|// Does a.\nint a;|// $id\n// Does a.\nint a;"
  "b.h|#pragma once|// $id\n#pragma once"
  "web/c.js|'use strict';|// $id\n'use strict';"
  "d.css|body { margin: 0; }|/* $id */\nbody { margin: 0; }"
  "e.html.in|<!DOCTYPE html>\n<html>|<!DOCTYPE html>\n<!-- $id -->\n<html>"
  "f.xml|<?xml version=\"1.0\"?>\n<a/>|<?xml version=\"1.0\"?>\n<!-- $id -->\n<a/>"
  "g.sh|#!/usr/bin/env bash\necho g|#!/usr/bin/env bash\n# $id\necho g"
  "x/CMakeLists.txt|add_subdirectory(y)|# $id\nadd_subdirectory(y)"
  "h.1.in|.TH H 1|.\\\\\" $id\n.TH H 1"
  ".ci/run|#!/bin/sh\ntrue|#!/bin/sh\n# $id\ntrue"
  "i.js|// $id\n// I.|// $id\n// I."
  "notes.txt|words|words"
  "COPYING|text|text"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name before after <<<"$entry"
  mkdir -p "$work/$(dirname "$name")"
  printf '%b\n' "$before" >"$work/$name"
done
chmod 755 "$work/g.sh"

bash "$spdx" --check "$work" >"$work.check" 2>&1 && fail "--check passes a folder without the lines"
grep -qF "a.cpp has no" "$work.check" || fail "--check does not name a.cpp: $(cat "$work.check")"
rm -f "$work.check"
cmp -s <(printf '%b\n' "// Does a.\nint a;") "$work/a.cpp" || fail "--check changed a.cpp"

bash "$spdx" "$work" >/dev/null || fail "spdx.sh failed"
for entry in "${cases[@]}"; do
  IFS='|' read -r name before after <<<"$entry"
  cmp -s <(printf '%b\n' "$after") "$work/$name" ||
    fail "$name: expected $(printf '%b' "$after" | head -n 3 | paste -sd'|'), got $(head -n 3 "$work/$name" | paste -sd'|')"
done
[ -x "$work/g.sh" ] || fail "g.sh lost its mode"

snapshot() { (cd "$work" && find . -type f -exec md5sum {} + | sort); }
before_second=$(snapshot)
bash "$spdx" "$work" >/dev/null || fail "a second run failed"
[ "$(snapshot)" = "$before_second" ] || fail "a second run changed files"
bash "$spdx" --check "$work" >/dev/null || fail "--check fails after the run"

# This checkout.
bash "$spdx" --check "$root" || fail "a source file has no licence line (bash scripts/spdx.sh adds it)"
exit $((failures > 0))
