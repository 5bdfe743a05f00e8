#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Host memory and time INSTALL takes to view and to print a documentation file
# whose one line is SIZE bytes long (a sparse file, so it costs no disk), and
# to print it through a spooler command. Prints the peak resident set of each run.
# Usage: doc_memory.sh BUILD_DIR [SIZE]
set -euo pipefail

build=${1:?usage: doc_memory.sh BUILD_DIR [SIZE]}
size=${2:-2147483648}
[ -x "$build/disk/INSTALL.EXE" ] || { echo "INSTALL.EXE is not built in $build" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/doc_memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp -r "$build/disk" "$work/disk"
python3 - "$work/disk/ZECHOMAT.DOC" "$size" <<'PY'
import sys
with open(sys.argv[1], "wb") as f:
    f.write(b"ANFANG")
    f.seek(int(sys.argv[2]))
    f.write(b"\r\nZWEITE ZEILE\r\n")
PY

run() {  # NAME SCRIPT [PRINTER]
  printf '%b' "$2" >"$work/$1.txt"
  local start end
  start=$(date +%s.%N)
  RETROPC_DISPLAY=headless RETROPC_INPUT="$work/$1.txt" RETROPC_LPT1=${3:-file:/dev/null} \
    /usr/bin/time -f '%M' -o "$work/$1.rss" "$work/disk/INSTALL.EXE" >/dev/null 2>"$work/$1.err" || true
  end=$(date +%s.%N)
  printf '%-6s line of %s bytes: peak RSS %s KiB, %.2f s\n' "$1" "$size" \
    "$(tail -n 1 "$work/$1.rss")" "$(awk "BEGIN { print $end - $start }")"
}
run view 'key Down\nkey Enter\nkey Esc\n'
run print 'key Down\nkey Down\nkey Enter\nwait 100000\n'
# The spooler's job passes through a temporary file of the line's size.
run spool 'key Down\nkey Down\nkey Enter\nwait 100000\n' 'pipe:cat >/dev/null'
echo "cores: $(nproc)"
