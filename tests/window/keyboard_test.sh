#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Both programs worked from the keyboard alone in a real window (Xvfb, key
# strokes only, never a pointer event): a whole ZECHOMAT evening (MUSTER1
# loaded, the blood alcohol with the person lighter, a drink changed, a
# glass in hour 4, the reset question answered "Nein", the calculator, the
# lexicon and one of its links, the three pages of INFO, the data saved
# under a new name, the end) and an installation with INSTALL. Tab and
# Shift+Tab move the window's focus, Enter works the focused control (a
# click at its middle); the headless run of the same steps clicks there
# itself. After every step the PC's picture (Ctrl+F5, without the focus
# frame) equals the headless one, and at the end so do the files.
# Usage: keyboard_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: keyboard_test.sh BUILD_DIR}
test_name=keyboard_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool cmp stream
for exe in ZECHOMAT INSTALL; do
  [ -x "$build/disk/$exe.EXE" ] || fail "$exe.EXE is not built"
done

start_xvfb 1024x768
# The X pointer far from the window: no pointer event reaches it.
X mousemove 1023 767

# Each step: the window's keys (xdotool names; several keys only where the
# window keeps them all) | the headless steps that do the same (";" between).
zechomat_steps=(
  "Tab shift+Tab|"                  # the focus shown, on Laden
  "Return|click 60 45"              # Laden: the file list, MUSTER1 chosen
  "Return|key Enter"                # loaded
  "Tab Tab Tab Tab|"                # to Blutalkohol
  "Return|click 215 45"             # the curve; the focus on Bier
  "Tab Tab Tab Tab Tab|"            # to Person
  "Return|click 600 165"            # PERSON; the focus on "Gewicht weniger"
  "Return|click 224 255"
  "Return|click 224 255"            # two kilograms lighter
  "Escape|key Esc"                  # back on Person
  "shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab|"  # to Bier
  "Return|click 415 165"            # the drink; the focus on "Glasgröße weniger"
  "Tab|"
  "Return|click 400 275"            # a bigger glass
  "Escape|key Esc"
  "Tab Tab Tab Tab Tab Tab Tab Tab Tab|"  # to Stunde 4
  "Return|click 124 407"            # hour 4
  "Tab|"
  "Return|click 410 255"            # one beer more
  "Escape|key Esc"                  # the curve drawn anew
  "shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab|"  # to Zurücksetzen
  "Return|click 565 165"            # the question; the focus on Ja
  "Tab|"
  "Return|click 410 242"            # Nein
  "shift+Tab|"                      # to Rechner
  "Return|click 530 165"            # the calculator
  "1|key 1"
  "2|key 2"
  "asterisk|key *"
  "3|key 3"
  "shift+Tab shift+Tab|"            # to Gleich
  "Return|click 210 217"            # 36
  "Escape|key Esc"
  "Escape|key Esc"                  # the main screen, the focus on Blutalkohol
  "shift+Tab|"                      # to Lexikon
  "Return|click 180 45"
  "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab|"  # to "- DIE WIDMARK-FORMEL"
  "Return|click 307 311"            # the link
  "Escape|key Esc"
  "shift+Tab|"                      # to Info
  "Return|click 145 45"             # page 1, the focus on Zurück
  "Tab|"
  "Return|click 220 285"            # page 2
  "Return|click 220 285"            # page 3
  "Escape|key Esc"
  "shift+Tab|"                      # to Speichern
  "Return|click 95 45"              # the name, the focus on its button
  "Tab|"
  "Return|click 320 277"            # the name field edited
  "End|key End"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "BackSpace|key Backspace"
  "A|key A"
  "B|key B"
  "E|key E"
  "N|key N"
  "D|key D"
  "Return|key Enter"
  "shift+Tab|"
  "Return|click 215 235"            # saved as ABEND
  "shift+Tab shift+Tab|"            # to Beenden
  "Return|click 25 45"              # the end
)

# INSTALL has no pointer: its own keys, which the window passes on.
install_steps=(
  "Return|key Enter"                # PROGRAMM INSTALLIEREN: the target's path
  "Return|key Enter"                # C:\\ZECHOMAT\\ as proposed: make it?
  "J|key J"                         # yes: copied
  "Down|key Down"
  "Down|key Down"
  "Down|key Down"
  "Down|key Down"                   # INSTALLATION BEENDEN
  "Return|key Enter"
)

# Runs `program` headless through the steps (array named $2), a shot after each.
headless_run() {
  local program=$1 dir=$work/headless_$1 i=0 step
  local -n steps=$2
  cp -r "$build/disk" "$dir"
  : >"$work/$program.script"
  for step in "${steps[@]}"; do
    local line=${step#*|}
    [ -n "$line" ] && tr ';' '\n' <<<"$line" >>"$work/$program.script"
    # The picture once the program has settled: a hover's help, a message's pause.
    printf 'wait 1500\nshot %s\n' "$work/$program.h$i.png" >>"$work/$program.script"
    i=$((i + 1))
  done
  RETROPC_DISPLAY=headless RETROPC_INPUT="$work/$program.script" RETROPC_LPT1=none \
    RETROPC_DATE=2027-01-04 timeout 120 "$dir/$program.EXE" >"$work/$program.headless.out" \
    2>"$work/$program.headless.err" </dev/null
}

# The newest picture Ctrl+F5 saved, as raw RGB in $1; the PNG goes.
take_picture() {
  local png
  for _ in $(seq 100); do
    png=$(find "$home" -name '*.png' -print -quit)
    [ -n "$png" ] && break
    sleep 0.05
  done
  [ -n "$png" ] || return 1
  sleep 0.05  # written whole: the host writes it in one go, then renames nothing
  timeout 20 stream -map rgb -storage-type char "$png" "$1" 2>/dev/null
  local ok=$?
  rm -f "$png"
  return $ok
}

# Waits until the window's PC shows the headless picture $1.
await_picture() {
  local ref=$work/ref.rgb
  timeout 20 stream -map rgb -storage-type char "$1" "$ref" || fail "cannot read $1"
  for _ in $(seq 60); do
    X key ctrl+F5
    take_picture "$work/window.rgb" && cmp -s "$work/window.rgb" "$ref" && return 0
    sleep 0.1
  done
  cp "$work/window.rgb" "$work/last_window.rgb"
  fail "after step $2 ($3) the window's picture differs from the headless one ($1) in $(cmp -l "$work/window.rgb" "$ref" 2>/dev/null | wc -l) bytes"
}

# Runs `program` in the window through the same steps by key.
window_run() {
  local program=$1 dir=$work/window_$1 i=0 step
  local -n steps=$2
  cp -r "$build/disk" "$dir"
  home=$work/home_$program
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1=none \
    RETROPC_DATE=2027-01-04 timeout 300 "$dir/$program.EXE" >"$work/$program.window.out" \
    2>"$work/$program.window.err" </dev/null &
  demo_pid=$!
  wid=$(X search --sync --limit 1 --name "^$program\$") || fail "no window titled $program"
  X windowfocus --sync "$wid" 2>/dev/null || X windowfocus "$wid"
  for step in "${steps[@]}"; do
    local keys=${step%%|*}
    # The window keeps Tab: several at once; a key for the program one at a time.
    X key --delay 30 $keys
    if [ $((i + 1)) -lt "${#steps[@]}" ]; then
      await_picture "$work/$program.h$i.png" "$i" "$keys"
    fi
    i=$((i + 1))
  done
  wait "$demo_pid"
  local status=$?
  demo_pid=
  [ "$status" = 0 ] || fail "$program in the window ended with status $status"
  [ -s "$work/$program.window.err" ] &&
    fail "$program wrote to standard error: $(cat "$work/$program.window.err")"
  # Every file as headless (the pictures the host saved are outside the disk).
  diff -r "$work/headless_$program" "$dir" >"$work/$program.files.diff" ||
    fail "$program's files differ from the headless run: $(cat "$work/$program.files.diff")"
}

headless_run ZECHOMAT zechomat_steps
[ -f "$work/headless_ZECHOMAT/ABEND.ZEC" ] || fail "the headless evening saved no ABEND.ZEC"
window_run ZECHOMAT zechomat_steps
headless_run INSTALL install_steps
[ -f "$work/headless_INSTALL/ZECHOMAT/ZECHOMAT.EXE" ] || fail "the headless installation copied nothing"
window_run INSTALL install_steps
echo "PASS: ZECHOMAT's evening in ${#zechomat_steps[@]} steps and INSTALL's installation in" \
  "${#install_steps[@]} by key alone, every picture and file as headless"
