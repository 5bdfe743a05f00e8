#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Seeded random sessions of ZECHOMAT and INSTALL on the headless host.
# ZECHOMAT gets keys of every kind, typing, moves, clicks, right clicks, holds
# and releases all over the screen; INSTALL gets keys and typed paths, with its
# target drive D: in a folder of its own. Each session is then sent the way
# out (Esc keys and right clicks, then the END icon; for INSTALL the menu's
# last entry) and must end with status 0: no stall, no sanitizer report, on
# ZECHOMAT's main screen the pointer visible with the whole screen as its
# range, and no file touched outside the drive folders. Every file the
# session left in its drives is whole: unchanged, a copy of the disk's file
# of that name, or a data file of 81 bytes.
# With --signals each session is sent SIGHUP, SIGINT, SIGTERM or SIGKILL (by
# its seed) at a random moment of its first 30 ms instead (a session of a few
# hundred steps takes about 20 ms of real time): it must end with
# status 0 (it ended before) or 128 + the signal, leave its drives whole as
# above, and the next start (the way out alone, which writes the same dumps)
# must find and remove every temporary file it left anywhere: in the drives'
# folders and beside the dumps.
# Usage: monkey.sh [--signals] SEEDS EVENTS [BUILD_DIR]
#   SEEDS: N (seeds 1 to N), A-B, or a comma list; EVENTS: random steps per session.
#   BUILD_DIR defaults to build-asan/ when it holds a build, else build/.
set -uo pipefail
cd "$(dirname "$0")/.."

signals=0
if [ "${1:-}" = --signals ]; then
  signals=1
  shift
fi
seeds_arg=${1:?usage: monkey.sh [--signals] SEEDS EVENTS [BUILD_DIR]}
events=${2:?usage: monkey.sh [--signals] SEEDS EVENTS [BUILD_DIR]}
build=${3:-}
if [ -z "$build" ]; then
  build=build
  [ -x build-asan/disk/ZECHOMAT.EXE ] && build=build-asan
fi
disk=$build/disk
[ -x "$disk/ZECHOMAT.EXE" ] && [ -x "$disk/INSTALL.EXE" ] ||
  { echo "monkey: the programs are not built in $build" >&2; exit 2; }

case $seeds_arg in
  *,*) IFS=, read -r -a seeds <<<"$seeds_arg" ;;
  *-*) seeds=($(seq "${seeds_arg%-*}" "${seeds_arg#*-}")) ;;
  *) seeds=($(seq 1 "$seeds_arg")) ;;
esac

work=$(mktemp -d "${TMPDIR:-/tmp}/monkey.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
# Quoted: the sanitizers' option parser splits a bare value at a space.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=\"$PWD/tests/sanitizers/lsan.supp\":print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# --- Random steps (bash's RANDOM, seeded: the same seed gives the same session)

keys=(Enter Esc Backspace Tab Space Up Down Left Right Home End PgUp PgDn Ins Del
  F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 KP0 KP1 KP5 KP9 KP. KP+ KP- KP* KP/ KPEnter
  a z A Z 0 1 5 9 , . - + '*' / '#' '\' ':' ä ö ü Ä Ö Ü ß é J N j n)
for c in {A..Z}; do keys+=("Ctrl-$c"); done
texts=(abend muster1 MUSTER2 'Grüße' 12345 '0,5' 'a.b.c' '*.*' '..\..' 'NUL' 'PRN' 'LPT1' 'CON'
  'x?y' 'ÄÖÜß' 'name.zec' 'zuLangerName' '   ' '\' ':')
paths=('D:\' 'D:\ZECHOMAT' 'D:\A\B\C' 'D:\..\..\RAUS' 'D:\NUL' 'D:\PRN\X' 'D:\LPT1' 'C:\'
  'Q:\NIX' 'D:ZECHO' '\\SERVER\X' 'D:\ÄÖÜ' 'D:\A*B' 'D:\SEHR.LAN.GER' 'D:\12345678.123\X'
  'D:/SLASH' 'NUL' '..' '' 'D:\ZECHOMAT\UNTER')

pick() { local -n list=$1; printf '%s' "${list[RANDOM % ${#list[@]}]}"; }
coordinate() { echo $((RANDOM % 720 - 40)); }

# Not ZECHOMAT's END icon or the close box: the program would end early.
zechomat_place() {
  local x y
  while :; do
    x=$(coordinate) y=$(coordinate)
    y=$((y * 480 / 640))
    { [ "$x" -lt 45 ] && [ "$y" -lt 65 ]; } || break
  done
  echo "$x $y"
}

zechomat_script() {  # EVENTS -> script
  local n
  for ((n = 0; n < $1; n++)); do
    case $((RANDOM % 12)) in
      0 | 1 | 2) echo "key $(pick keys)" ;;
      3) echo "type $(pick texts)" ;;
      4) echo "keys $(pick keys) $(pick keys) $(pick keys)" ;;
      5 | 6) echo "click $(zechomat_place)" ;;
      7) echo "rclick $(zechomat_place)" ;;
      8) echo "move $(zechomat_place)" ;;
      9) printf 'move %s\npress left\nwait %d\nrelease left\n' "$(zechomat_place)" $((RANDOM % 600)) ;;
      10) printf 'press right\nwait %d\nrelease right\n' $((RANDOM % 300)) ;;
      11) echo "wait $((RANDOM % 400))" ;;
    esac
    echo "wait $((RANDOM % 60))"
  done
}

install_script() {
  local n
  for ((n = 0; n < $1; n++)); do
    case $((RANDOM % 8)) in
      0 | 1 | 2) echo "key $(pick keys)" ;;
      3 | 4) echo "type $(pick paths)" ;;
      5) echo "type $(pick texts)" ;;
      6) echo "keys Down Down Enter" ;;
      7) echo "wait $((RANDOM % 2000))" ;;
    esac
  done
}

# --- One session

failures=0
early=0
cut=0
fail() {
  echo "monkey: $1 seed $2: $3 (kept in $build/monkey/$1-$2)" >&2
  failures=$((failures + 1))
  keep=1
}

# Whether any file under $1 other than the drives and our own files changed.
touched_outside() {
  find "$1" -newer "$1/start" -not -path "$1/drive/*" -not -path "$1/drive" \
    -not -name 'script.txt' -not -name 'stderr' -not -name 'stdout' -not -name 'state.json' \
    -not -name 'end-state.json' -not -name 'lpt1.out' -not -name 'next.txt' -not -path "$1" -print | head -n 5
}

# run_program PROGRAM DIR SCRIPT [SIGNAL MOMENT_MS]: one headless run on the
# session's drives; its status. A signal goes to the program itself (no
# `timeout` between), MOMENT_MS after its start; a watchdog stops a hang.
run_program() {
  local program=$1 dir=$2 script=$3 sig=${4:-} moment=${5:-0}
  local env=(RETROPC_DISPLAY=headless RETROPC_INPUT="$script"
    RETROPC_DRIVE_C="$dir/drive/c" RETROPC_DRIVE_D="$dir/drive/d"
    RETROPC_LPT1="file:$dir/lpt1.out" RETROPC_DATE=1996-03-05
    RETROPC_STATE="$dir/end-state.json")
  if [ -z "$sig" ]; then
    (cd "$dir/run" && env "${env[@]}" timeout 300 "$dir/drive/c/$program.EXE" \
      >"$dir/stdout" 2>"$dir/stderr")
    return
  fi
  (cd "$dir/run" && exec env "${env[@]}" "$dir/drive/c/$program.EXE" >"$dir/stdout" 2>"$dir/stderr") &
  local pid=$! status=0
  # Its own sleep goes with it, so that nothing holds the caller's output.
  (
    sleep 300 &
    s=$!
    trap 'kill "$s"; exit 0' TERM
    wait "$s"
    kill -KILL "$pid"
  ) >/dev/null 2>&1 </dev/null &
  local watchdog=$!
  sleep "$((moment / 1000)).$(printf '%03d' $((moment % 1000)))"
  kill -s "$sig" "$pid" 2>/dev/null
  { wait "$pid"; } 2>/dev/null || status=$?
  kill "$watchdog" 2>/dev/null
  wait "$watchdog" 2>/dev/null
  return "$status"
}

# Every file a session left in its drives is whole: unchanged since the
# start, a copy of the disk's file of that name (INSTALL's), or a data file
# of 81 bytes (ZECHOMAT's saves, INSTALL's samples).
check_drives() {  # PROGRAM SEED DIR WHEN
  local f name
  while IFS= read -r -d '' f; do
    name=$(basename "$f" | tr '[:lower:]' '[:upper:]')
    case $name in
      .~RETROPC-*) continue ;;  # the next start's to remove
    esac
    if [ -f "$disk/$name" ] && cmp -s "$f" "$disk/$name"; then continue; fi
    if [[ $name == *.ZEC ]] && [ "$(stat -c %s "$f")" = 81 ]; then continue; fi
    fail "$1" "$2" "$4: $f is not whole ($(stat -c %s "$f") bytes)"
    return
  done < <(find "$3/drive" -type f -newer "$3/start" -print0)
}

session() {  # PROGRAM SEED
  local program=$1 seed=$2 dir=$work/$1-$2
  keep=0
  mkdir -p "$dir/drive/c" "$dir/drive/d" "$dir/run"
  # MUSTER1.ZEC outside the drive: what a path out of it would reach.
  cp "$disk"/* "$dir/drive/c/" && cp "$disk/MUSTER1.ZEC" "$dir/OUTSIDE.ZEC" ||
    { echo "monkey: cannot set up a session in $dir" >&2; exit 2; }
  RANDOM=$seed
  {
    if [ "$program" = ZECHOMAT ]; then
      zechomat_script "$events"
      for _ in 1 2 3 4 5 6; do printf 'wait 50\nkey Esc\nwait 50\nrclick\n'; done
      printf 'wait 200\nstate %s\nclick 25 45\nwait 2000\n' "$dir/state.json"
    else
      install_script "$events"
      for _ in 1 2 3; do
        # Esc leaves a field, the viewer and the address; N answers a question.
        printf 'wait 2000\nkey Esc\nkey N\nkey Esc\nkey Esc\n'
        printf 'key Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n'
      done
      printf 'wait 5000\n'
    fi
  } >"$dir/script.txt" || { echo "monkey: cannot write $dir/script.txt" >&2; exit 2; }
  # What was there before the run is older than the mark; all the run changes is newer.
  find "$dir" -exec touch -h -d '1 minute ago' {} +
  touch "$dir/start"
  local status=0 sig=
  if [ "$signals" = 1 ]; then
    local all=(HUP INT TERM KILL)
    sig=${all[seed % 4]}
    local moment=$((RANDOM % 30))
    run_program "$program" "$dir" "$dir/script.txt" "$sig" "$moment" || status=$?
  else
    run_program "$program" "$dir" "$dir/script.txt" || status=$?
  fi

  if [ -n "$sig" ]; then
    local switched=$((128 + $(kill -l "$sig")))
    [ "$status" -eq "$switched" ] && cut=$((cut + 1))
    if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$dir/stderr"; then
      fail "$program" "$seed" "$sig: sanitizer report: $(grep -m1 -E 'ERROR|runtime error' "$dir/stderr")"
    elif [ "$status" -ne 0 ] && [ "$status" -ne "$switched" ]; then
      fail "$program" "$seed" "$sig: status $status, not 0 or $switched: $(tail -n 1 "$dir/stderr")"
    fi
    check_drives "$program" "$seed" "$dir" "after $sig"
    # The next start: the way out alone.
    if [ "$program" = ZECHOMAT ]; then
      printf 'wait 100\nstate %s\nclick 25 45\nwait 2000\n' "$dir/state.json" >"$dir/next.txt"
    else
      printf 'wait 100\nkey Esc\nkeys Down Down Down Down Down\nkey Enter\nwait 5000\n' >"$dir/next.txt"
    fi
    local next=0
    run_program "$program" "$dir" "$dir/next.txt" 2>/dev/null || next=$?
    [ "$next" -eq 0 ] || fail "$program" "$seed" "the next start after $sig ended with status $next"
    local strays
    strays=$(find "$dir" \( -name '.~retropc-*' -o -name '*.tmp.[0-9]*' \) -print | head -n 3 | tr '\n' ' ')
    [ -z "$strays" ] || fail "$program" "$seed" "after $sig and the next start, temporaries are left: $strays"
  elif grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:|UndefinedBehaviorSanitizer' "$dir/stderr"; then
    fail "$program" "$seed" "sanitizer report: $(grep -m1 -E 'ERROR|runtime error' "$dir/stderr")" "$dir"
  elif [ "$status" -eq 3 ]; then
    fail "$program" "$seed" "no end: $(tail -n 1 "$dir/stderr")" "$dir"
  elif [ "$status" -ne 0 ]; then
    fail "$program" "$seed" "status $status: $(tail -n 1 "$dir/stderr")" "$dir"
  fi
  if [ "$program" = ZECHOMAT ] && [ -f "$dir/state.json" ] &&
    ! grep -qE '"mouse": \{"present": true, "visible": true, "x": -?[0-9]+, "y": -?[0-9]+, "range": \[0, 0, 639, 479\]\}' "$dir/state.json"; then
    fail "$program" "$seed" "on the main screen: $(grep -oE '"mouse": \{[^}]*\}' "$dir/state.json")" "$dir"
  fi
  if [ "$program" = ZECHOMAT ] && [ ! -f "$dir/state.json" ] && [ "$status" -eq 0 ]; then
    early=$((early + 1))  # a random step found a way out: a normal end, too
  fi
  [ -z "$sig" ] && check_drives "$program" "$seed" "$dir" "at the end"
  local outside
  outside=$(touched_outside "$dir" | tr '\n' ' ')
  [ -n "$outside" ] && fail "$program" "$seed" "touched outside the drives: $outside" "$dir"
  if [ "$keep" -eq 1 ]; then
    mkdir -p "$build/monkey"
    rm -rf "$build/monkey/$program-$seed"
    mv "$dir" "$build/monkey/$program-$seed"
  else
    rm -rf "$dir"
  fi
}

start=$(date +%s)
for seed in "${seeds[@]}"; do
  session ZECHOMAT "$seed"
  session INSTALL "$seed"
done
kind=sessions
[ "$signals" = 1 ] && kind="sessions sent a signal, $cut of them cut by it"
echo "monkey: ${#seeds[@]} seeds x 2 programs x $events events ($kind) on $build: $failures failed," \
  "$early ZECHOMAT sessions ended before the way out, $(($(date +%s) - start)) s"
[ "$failures" -eq 0 ]
