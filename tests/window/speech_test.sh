#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window's voice in a real window (Xvfb), with a stand-in for
# speech-dispatcher's spd-say on PATH that notes its arguments and "speaks"
# for a moment: a short ZECHOMAT session (a status text, dialogs, a file
# loaded, the peak after the computation, an error) is said in the order the
# headless run announces it, polite texts as `text`, the error as
# `important`, each text one argument after the options; the window's own
# words come between (the program at the start, the focus, the list's
# choice, each typed character as a character); no process is left
# behind. Without spd-say the window says so once, on standard error and in
# its title, and stays silent.
# Usage: speech_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: speech_test.sh BUILD_DIR}
test_name=speech_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool sed
[ -x "$build/disk/ZECHOMAT.EXE" ] || fail "ZECHOMAT.EXE is not built"

start_xvfb 1024x768
cp -r "$build/disk" "$work/disk"
mkdir "$work/bin" "$work/nobin"
cat >"$work/bin/spd-say" <<'EOF'
#!/bin/sh
line=
for a in "$@"; do line="$line[$a]"; done
printf '%s\n' "$line" >>"$SPEECH_LOG"
sleep 0.3
EOF
chmod +x "$work/bin/spd-say"

# --- The reference: the same steps headless. ----------------------------------
cat >"$work/script.txt" <<'EOF'
move 60 45
wait 500
key Ctrl-L
wait 500
key Ctrl-E
type MUSTER1
key Enter
wait 500
move 215 45
wait 500
click 215 45
wait 500
key Esc
wait 500
key Ctrl-L
wait 500
key Ctrl-E
type FEHLT
key Enter
wait 500
EOF
RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" RETROPC_SEMANTICS="$work/headless.jsonl" \
  RETROPC_LPT1=none timeout 60 "$work/disk/ZECHOMAT.EXE" >"$work/headless.out" \
  2>"$work/headless.err" </dev/null
# What spd-say is to get for each announcement.
sed -E -e 's/.*"live": "([a-z]+)", "text": "(.*)"\}$/[--wait][--language][de][--application-name][ZECHOMAT][--priority][\1][--][\2]/' \
  -e 's/\[polite\]/[text]/' -e 's/\[assertive\]/[important]/' "$work/headless.jsonl" >"$work/expected.txt"
grep -q 'important.*FEHLER' "$work/expected.txt" || fail "the headless run announced no error"

# The processes whose parent is $1.
children_of() {
  local f line rest
  for f in /proc/[0-9]*/stat; do
    read -r line <"$f" 2>/dev/null || continue
    rest=${line##*) }
    set -- "$1" $rest
    [ "$3" = "$1" ] && echo "${f//[^0-9]/} $2"
  done
}

# Waits until spd-say has been asked to say $1 ($2 times) and everything
# asked is said and taken up (the PC has no child left): the user listens
# before going on, so that nothing waiting gives way to something newer.
await_said() {
  for _ in $(seq 200); do
    if [ "$(grep -cF "[$1]" "$work/said.txt" 2>/dev/null)" -ge "${2:-1}" ] &&
      [ -z "$(children_of "$pc_pid")" ]; then
      return
    fi
    sleep 0.05
  done
  fail "\"$1\" was not said and taken up (said: $(cat "$work/said.txt" 2>/dev/null); children: $(children_of "$pc_pid"))"
}

# The pointer outside the window that is to come: the first move is the session's.
X mousemove 0 0
PATH="$work/bin:$PATH" SPEECH_LOG="$work/said.txt" RETROPC_SPEECH=1 RETROPC_DISPLAY=window \
  RETROPC_SCALE=1 RETROPC_LPT1=none timeout 120 "$work/disk/ZECHOMAT.EXE" \
  >"$work/window.out" 2>"$work/window.err" </dev/null &
demo_pid=$!
wid=$(X search --sync --limit 1 --name '^ZECHOMAT$') || fail "no window titled ZECHOMAT"
pc_pid=$(children_of "$demo_pid" | awk '{print $1; exit}')
[ -n "$pc_pid" ] || fail "ZECHOMAT is not running"
X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
sleep 0.5
X mousemove --window "$wid" 60 45
await_said "DATEN LADEN.."
X key ctrl+l
await_said "LADEN"
X key ctrl+e
X type --delay 60 MUSTER1
await_said 1
X key Return
await_said "OK - DATEN IM SPEICHER"
X mousemove --window "$wid" 215 45
await_said "BAK ERMITTELN.."
X click 1
await_said "Höchstwert 2,40 Promille"
X key Escape
sleep 0.5
X key ctrl+l
await_said "LADEN" 2
X key ctrl+e
X type --delay 60 FEHLT
await_said T 2  # the second T: MUSTER1 had one
X key Return
await_said "FEHLER: DATEI KANN NICHT GEÖFFNET WERDEN.."

# The announcements exactly as announced; between them the window's own
# words: the program at the start, the focus, the typing, character by
# character.
grep -Fx -f "$work/expected.txt" "$work/said.txt" >"$work/announced.txt"
diff "$work/expected.txt" "$work/announced.txt" >"$work/said.diff" ||
  fail "not said as announced: $(cat "$work/said.diff")"
said_text() { sed -E 's/.*\[--\]\[(.*)\]$/\1/' "$work/said.txt"; }
[ "$(said_text | head -n 1)" = "ZECHOMAT. F1: Hilfe zu den Tasten." ] ||
  fail "the start is not said first: $(head -n 1 "$work/said.txt")"
said_text | grep -qx "MUSTER1.ZEC, gewählt" || fail "the file list's choice is not said"
typed=$(grep -F '[--character]' "$work/said.txt" | sed -E 's/.*\[--\]\[(.*)\]$/\1/' | tr -d '\n')
[ "$typed" = MUSTER1FEHLT ] || fail "the typing is echoed as \"$typed\""
[ -s "$work/window.err" ] && fail "the window wrote to standard error: $(cat "$work/window.err")"

# Every spd-say has ended and been taken up: no child, no zombie, a while
# after the last (the window's own words may still follow the last
# announcement).
for _ in $(seq 200); do
  [ -z "$(children_of "$pc_pid")" ] && break
  sleep 0.05
done
sleep 0.5
left=$(children_of "$pc_pid")
[ -z "$left" ] || fail "processes left behind (pid state): $left"
kill "$demo_pid"
wait "$demo_pid" 2>/dev/null
demo_pid=

# --- No spd-say: one line, a notice in the title, then silence. ---------------
X mousemove 0 0
RETROPC_SPEECH=1 RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1=none timeout 120 \
  env PATH="$work/nobin" "$work/disk/ZECHOMAT.EXE" >"$work/missing.out" 2>"$work/missing.err" \
  </dev/null &
demo_pid=$!
# The window tells at once, with its first words: its title may already say so.
wid=$(X search --sync --limit 1 --name '^ZECHOMAT') || fail "no window titled ZECHOMAT"
X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
sleep 0.5
X mousemove --window "$wid" 60 45
notice="RETROPC_SPEECH: spd-say is not installed (Debian package speech-dispatcher); the window stays silent"
title=
for _ in $(seq 50); do
  title=$(X getwindowname "$wid")
  [ "$title" != ZECHOMAT ] && break
  sleep 0.1
done
[ "$title" = "ZECHOMAT - $notice" ] || fail "the title says \"$title\""
X key ctrl+l
sleep 0.5
X key Escape
X mousemove --window "$wid" 215 45
sleep 0.5
[ "$(cat "$work/missing.err")" = "$notice" ] ||
  fail "standard error is not the one line: $(cat "$work/missing.err")"

echo "PASS: $(wc -l <"$work/said.txt") utterances in the order announced; without spd-say one line"
