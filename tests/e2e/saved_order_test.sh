#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Saved means saved: ZECHOMAT's save (a new file, then the same name again,
# which replaces it) makes the file's bytes durable, then gives it its name,
# then makes the folder's entry durable, and only then does DOS's close
# return to the program (whose next step is the script's `screen`). Seen in
# the system calls, with strace.
set -uo pipefail
build=${1:?usage: saved_order_test.sh BUILD}
command -v strace >/dev/null || { echo "SKIP: strace is not installed (scripts/packages.txt)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/saved_order.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/c"
cp "$build"/disk/* "$work/c/"
strace -qq -o /dev/null true 2>/dev/null || { echo "SKIP: strace cannot trace here"; exit 77; }

printf 'key Ctrl-S\nkey Enter\nscreen %s\nkey Ctrl-S\nkey Enter\nscreen %s\nclick 25 45\nwait 2000\n' \
  "$work/first.json" "$work/second.json" >"$work/script.txt"
# LeakSanitizer cannot work under a tracer: a sanitizer build checks leaks elsewhere.
(cd "$work" && ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" RETROPC_DRIVE_C="$work/c" \
  RETROPC_LPT1=none timeout 120 strace -f -qq -y -o "$work/calls.txt" \
  -e trace=fsync,fdatasync,link,linkat,rename,renameat,renameat2,close "$work/c/ZECHOMAT.EXE" \
  </dev/null >"$work/out.txt" 2>"$work/err.txt")
status=$?
[ "$status" = 0 ] || { echo "FAIL: ZECHOMAT ended with status $status: $(tail -n 3 "$work/err.txt")"; exit 1; }
[ "$(stat -c %s "$work/c/NONAME.ZEC" 2>/dev/null)" = 81 ] || { echo "FAIL: NONAME.ZEC was not saved"; exit 1; }

# Each call that matters, as one word: the data file's bytes synced, its name
# given, its folder synced, its descriptor closed, the next script step.
steps=$(awk -v c="$work/c" -v w="$work" '
  / = -1 / { next }
  $2 ~ /^f(data)?sync\(/ && index($0, "<" c "/") { fd = $2; sub(/^f(data)?sync\(/, "", fd); sub(/<.*/, "", fd); file = fd; print "file-synced"; next }
  $2 ~ /^f(data)?sync\(/ && index($0, "<" c ">") { print "folder-synced"; next }
  ($2 ~ /^(link|rename)/) && index($0, "\"" c "/NONAME.ZEC\"") { print "named"; next }
  $2 ~ /^close\(/ && file != "" { fd = $2; sub(/^close\(/, "", fd); sub(/<.*/, "", fd); if (fd == file) { print "closed"; file = "" } next }
  ($2 ~ /^(link|rename)/) && index($0, "\"" w "/first.json") { print "next-step"; next }
  ($2 ~ /^(link|rename)/) && index($0, "\"" w "/second.json") { print "next-step"; next }
' "$work/calls.txt" | uniq | tr '\n' ' ')
expected="file-synced named folder-synced closed next-step file-synced named folder-synced closed next-step "
if [ "$steps" != "$expected" ]; then
  echo "FAIL: the save's calls came as: $steps"
  echo "expected: $expected"
  grep -nE 'NONAME|fsync|first.json|second.json' "$work/calls.txt" | head -n 40
  exit 1
fi
echo "the save syncs the file, names it, syncs the folder, then the close returns (twice)"
