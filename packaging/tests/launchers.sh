#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The installed tree and its launchers, run headless from a fresh prefix with a
# home folder of their own: what `cmake --install` puts where, the user's
# folder (made once with the samples, the program's own files renewed, data
# files kept), INSTALL into the home folder, and every refusal before the PC
# starts: one line on stderr, status 1, nothing made.
# Usage: launchers.sh BUILD
set -uo pipefail
build=$(readlink -f "$1")
t=$build/packaging/test-launchers
# A run that stopped early may have left a folder read-only.
[ -d "$t" ] && chmod -R u+w "$t"
rm -rf "$t" && mkdir -p "$t" && chmod 755 "$t"
prefix=$t/prefix
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
not() { ! "$@"; }
expect() { # expect WHAT CONDITION...
  local what=$1
  shift
  "$@" || fail "$what"
}

cmake --install "$build" --prefix "$prefix" >"$t/install.log" 2>&1 || {
  cat "$t/install.log"
  echo "FAIL: cmake --install"
  exit 1
}
disk=$prefix/lib/zechomat

# --- How to reach the launchers: said when bin/ is not on PATH, and only then ---------
hint="$prefix/bin is not on your PATH"
expect "the install says its bin/ is not on PATH" grep -qF "$hint" "$t/install.log"
expect "the install says how to start zechomat" grep -qF "start $prefix/bin/zechomat" "$t/install.log"
PATH=$prefix/bin/:$PATH cmake --install "$build" --prefix "$prefix" >"$t/install-on-path.log" 2>&1
expect "an install into a folder on PATH says nothing of it" \
  not grep -qF "not on your PATH" "$t/install-on-path.log"
samples=(MUSTER1.ZEC MUSTER2.ZEC MUSTER3.ZEC)
own=(ZECHOMAT.ICN ZECHOMAT.LEX ZECHOMAT.DOC)

# --- What is installed where ---------------------------------------------------------
for f in bin/zechomat bin/zechomat-install lib/zechomat/ZECHOMAT.EXE lib/zechomat/INSTALL.EXE; do
  expect "$f is an executable" test -x "$prefix/$f"
done
for f in "${own[@]}" "${samples[@]}"; do
  expect "lib/zechomat/$f is the disk's" cmp -s "$build/disk/$f" "$disk/$f"
done
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/zechomat.png
  expect "the ${size}px icon is ${size} x ${size}" \
    test "$(identify -format '%m %wx%h' "$png" 2>/dev/null)" = "PNG ${size}x${size}"
done
expect "the scalable icon" grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/zechomat.svg"
entry=$(echo "$prefix"/share/applications/*.desktop)
expect "the desktop entry names the icon" grep -qx 'Icon=zechomat' "$entry"
# A prefix the entry would have to quote (a space in the build's path) keeps the bare names.
bin=$prefix/bin/
[[ $prefix =~ ^/[-A-Za-z0-9_./+@]*$ ]] || bin=
expect "the desktop entry starts the installed launchers" \
  test "$(grep -c "^Exec=${bin}zechomat\(-install\)\?$" "$entry")" = 2
expect "the installed desktop entry is valid" desktop-file-validate "$entry"
expect "AppStream metadata" test -f "$(echo "$prefix"/share/metainfo/*.metainfo.xml)"
for page in zechomat zechomat-install; do
  expect "manual page $page(1)" test -f "$prefix/share/man/man1/$page.1.gz"
done

# run NAME ENV... -- COMMAND: a headless run with its own home; status in $rc,
# standard error in $t/NAME.err.
run() {
  local name=$1
  shift
  local env=()
  while [ "$1" != -- ]; do
    env+=("$1")
    shift
  done
  shift
  env -u XDG_DATA_HOME -u RETROPC_DRIVE_C -u RETROPC_DRIVE_D -u DISPLAY \
    RETROPC_DISPLAY=headless RETROPC_DATE=2026-12-23 RETROPC_LPT1=none "${env[@]}" \
    "$@" >"$t/$name.out" 2>"$t/$name.err"
  rc=$?
}
script() { # script NAME STEP...: writes a paced input script, prints its path
  local file=$t/$1.txt
  shift
  : >"$file"
  for step in "$@"; do printf 'wait 30\n%s\n' "$step" >>"$file"; done
  printf 'wait 100000\n' >>"$file"
  echo "$file"
}
quit='click 25 45' # the END icon

# --- First start: the folder appears with the samples; the picture is the build's ----
home=$t/home && mkdir -p "$home"
user=$home/.local/share/zechomat
run first HOME="$home" RETROPC_INPUT="$(script first "shot $t/installed.png" "$quit")" -- \
  "$prefix/bin/zechomat"
expect "first start ends normally ($rc: $(cat "$t/first.err"))" test "$rc" = 0
run build RETROPC_INPUT="$(script build "shot $t/build.png" "$quit")" -- "$build/disk/ZECHOMAT.EXE"
expect "the build folder's program ends normally" test "$rc" = 0
expect "the installed main screen equals the build folder's" cmp -s "$t/installed.png" "$t/build.png"
for f in "${own[@]}" "${samples[@]}"; do
  expect "the user's folder has $f" cmp -s "$disk/$f" "$user/$f"
done
expect "nothing else in the user's folder" \
  test "$(find "$user" -mindepth 1 | wc -l)" = $((${#own[@]} + ${#samples[@]}))
expect "no temporary folder left beside it" test "$(find "$home/.local/share" -mindepth 1 -maxdepth 1 | wc -l)" = 1

expect "the first start says its bin/ is not on PATH" grep -qF "$hint" "$t/first.err"
on_path_home=$t/on-path-home && mkdir -p "$on_path_home"
run on-path HOME="$on_path_home" PATH="$prefix/bin:$PATH" RETROPC_INPUT="$(script on-path "$quit")" -- \
  zechomat
expect "a first start from PATH ends normally ($rc)" test "$rc" = 0
expect "a first start from PATH says nothing ($(cat "$t/on-path.err"))" test ! -s "$t/on-path.err"

# --- Later starts: data files are the user's; the program's files are renewed ---------
printf 'mine' >"$user/MUSTER1.ZEC"
rm "$user/MUSTER2.ZEC"
printf 'broken' >"$user/ZECHOMAT.LEX"
rm "$user/ZECHOMAT.DOC"
run second HOME="$home" RETROPC_INPUT="$(script second 'key Ctrl-S' 'key Ctrl-E' 'key Ctrl-L' \
  'type abend' 'key Enter' 'key Enter' "$quit")" -- "$prefix/bin/zechomat"
expect "second start ends normally ($rc: $(cat "$t/second.err"))" test "$rc" = 0
expect "the second start says nothing of PATH" not grep -qF "$hint" "$t/second.err"
expect "a changed sample stays the user's" test "$(cat "$user/MUSTER1.ZEC")" = mine
expect "a deleted sample stays deleted" test ! -e "$user/MUSTER2.ZEC"
expect "a damaged lexicon is renewed" cmp -s "$disk/ZECHOMAT.LEX" "$user/ZECHOMAT.LEX"
expect "a missing documentation is renewed" cmp -s "$disk/ZECHOMAT.DOC" "$user/ZECHOMAT.DOC"
expect "a save lands in the user's folder" test "$(stat -c %s "$user/ABEND.ZEC" 2>/dev/null)" = 81

# --- Where the folder is: XDG_DATA_HOME, a relative one ignored, RETROPC_DRIVE_C -------
cases=(
  # env                           folder that must appear
  "XDG_DATA_HOME=$t/xdg"          "$t/xdg/zechomat"
  "XDG_DATA_HOME=relative/data"   "$t/home-rel/.local/share/zechomat"
  "RETROPC_DRIVE_C=$t/own/c"      "$t/own/c"
)
for ((i = 0; i < ${#cases[@]}; i += 2)); do
  setting=${cases[i]} folder=${cases[i + 1]}
  mkdir -p "$t/home-rel"
  (cd "$t" && run where HOME="$t/home-rel" "$setting" RETROPC_INPUT="$(script where "$quit")" -- \
    "$prefix/bin/zechomat" && exit "$rc")
  expect "$setting: ends normally ($(cat "$t/where.err"))" test $? = 0
  expect "$setting: the user's folder is $folder" cmp -s "$disk/MUSTER3.ZEC" "$folder/MUSTER3.ZEC"
done
expect "a relative XDG_DATA_HOME makes nothing" test ! -e "$t/relative"

# --- Settings reach the PC: a trace, and the window title's program --------------------
run passed HOME="$home" RETROPC_TRACE="$t/trace.jsonl" RETROPC_INPUT="$(script passed "$quit")" -- \
  "$prefix/bin/zechomat"
expect "RETROPC_TRACE reaches the PC" grep -qE '"path": *"C:\\\\ZECHOMAT.ICN"' "$t/trace.jsonl"

# --- zechomat-install: D:\ZECHOMAT\ installs into ~/ZECHOMAT/ -----------------------
ihome=$t/install-home && mkdir -p "$ihome"
run install HOME="$ihome" RETROPC_INPUT="$(script install 'key Enter' 'key Ctrl-L' \
  'type D:\ZECHOMAT\' 'key Enter' 'key j' 'keys Down Down Down Down' 'key Enter')" -- \
  "$prefix/bin/zechomat-install"
expect "INSTALL ends normally ($rc: $(cat "$t/install.err"))" test "$rc" = 0
for f in ZECHOMAT.EXE "${own[@]}" "${samples[@]}"; do
  expect "home: ZECHOMAT/$f installed" cmp -s "$disk/$f" "$ihome/ZECHOMAT/$f"
done
expect "home: ZECHOMAT/ZECHOMAT.EXE can be started" test -x "$ihome/ZECHOMAT/ZECHOMAT.EXE"

# C:\ZECHOMAT\ lies on the installed disk, which a user cannot write: the mkdir fails
# with DOS's access denied, which INSTALL shows as its own message. Root may write
# anywhere, so as root this part runs as nobody.
# The build tree may lie where nobody cannot reach (/root), so those runs use a
# copy of the prefix in a folder of their own under /tmp. A user owns the test's
# prefix, so for a user the copy's disk is made read-only, as an installed one is.
as_user=() shared=$t
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  shared=$(mktemp -d) && chmod 755 "$shared"
  trap 'rm -rf "$shared"' EXIT
fi
uprefix=$shared/prefix-ro
cp -a "$prefix" "$uprefix" && chmod a-w "$uprefix/lib/zechomat"
dhome=$shared/denied-home && mkdir -p "$dhome" && chmod 777 "$dhome"
denied=$(script denied 'key Enter' 'key Enter' 'key j' 'key Esc' 'keys Down Down Down Down' 'key Enter')
cp "$denied" "$dhome/script.txt" && chmod 644 "$dhome/script.txt"
run denied HOME="$dhome" RETROPC_TRACE="$dhome/trace.jsonl" RETROPC_INPUT="$dhome/script.txt" -- \
  "${as_user[@]}" "$uprefix/bin/zechomat-install"
expect "INSTALL ends normally after the refusal ($rc: $(cat "$t/denied.err"))" test "$rc" = 0
expect "C:\\ZECHOMAT is refused with access denied" \
  grep -qE '"call": *"mkdir", *"path": *"C:\\\\ZECHOMAT", *"ok": *false, *"error": *5' "$dhome/trace.jsonl"
expect "nothing is made on the installed disk" test ! -e "$uprefix/lib/zechomat/ZECHOMAT"
chmod u+w "$uprefix/lib/zechomat"

# --- Refusals: one line on stderr, status 1, before the PC starts ----------------------
# refused NAME MESSAGE-PART COMMAND-ENV... -- COMMAND
refused() {
  local name=$1 part=$2
  shift 2
  run "$name" RETROPC_DISPLAY=window RETROPC_INPUT=/nonexistent "$@"
  local err
  err=$(cat "$t/$name.err")
  expect "$name: status 1 (got $rc)" test "$rc" = 1
  expect "$name: one line on stderr ($err)" test "$(wc -l <"$t/$name.err")" = 1
  expect "$name: says \"$part\" ($err)" grep -qF -- "$part" "$t/$name.err"
}
mkdir -p "$t/file-home/.local" && : >"$t/file-home/.local/share"
refused share-is-a-file "cannot make the folder $t/file-home/.local/share" \
  HOME="$t/file-home" -- "$prefix/bin/zechomat"
mkdir -p "$t/plain-home/.local/share" && : >"$t/plain-home/.local/share/zechomat"
refused folder-is-a-file "$t/plain-home/.local/share/zechomat is not a folder" \
  HOME="$t/plain-home" -- "$prefix/bin/zechomat"
refused no-home "HOME is not set" HOME= -- "$prefix/bin/zechomat"
refused no-home-install "HOME is not set" HOME= -- "$prefix/bin/zechomat-install"
refused drive-c-is-a-file "cannot make the folder" RETROPC_DRIVE_C="$t/file-home/.local/share/x" -- \
  "$prefix/bin/zechomat"

# A folder the user cannot write (as root: nobody's view of a folder it does not own).
ro=$shared/ro-home/.local/share/zechomat
mkdir -p "$ro" && chmod 555 "$ro"
chmod 755 "$shared/ro-home" "$shared/ro-home/.local" "$shared/ro-home/.local/share"
refused read-only "cannot write to the folder $ro" \
  HOME="$shared/ro-home" -- "${as_user[@]}" "$uprefix/bin/zechomat"
chmod 755 "$ro"
expect "nothing written into the read-only folder" test -z "$(ls -A "$ro")"

# A full disk (a small file size limit stands in) while the lexicon is renewed:
# the old file stays whole and no temporary file is left.
printf 'broken' >"$user/ZECHOMAT.LEX"
refused full-disk "cannot bring $user/ZECHOMAT.LEX up to date" HOME="$home" -- \
  bash -c 'trap "" XFSZ; ulimit -f 16; exec "$0"' "$prefix/bin/zechomat"
expect "the old lexicon stays whole" test "$(cat "$user/ZECHOMAT.LEX")" = broken
expect "no temporary file left" test -z "$(find "$user" -name '.*')"

# Not a regular file under one of the program's own names: refused at once
# (5 s at most), nothing compared, followed or replaced.
nhome=$t/odd-home && odd=$nhome/.local/share/zechomat
run odd-first HOME="$nhome" RETROPC_INPUT="$(script odd-first "$quit")" -- "$prefix/bin/zechomat"
mkfifo "$t/fifo"
for kind in fifo link-to-fifo folder link; do
  rm -rf "${odd:?}/ZECHOMAT.LEX"
  case $kind in
    fifo) mkfifo "$odd/ZECHOMAT.LEX" ;;
    link-to-fifo) ln -s "$t/fifo" "$odd/ZECHOMAT.LEX" ;;
    folder) mkdir "$odd/ZECHOMAT.LEX" ;;
    link) ln -s "$disk/ZECHOMAT.LEX" "$odd/ZECHOMAT.LEX" ;;
  esac
  refused "lexicon-is-a-$kind" "$odd/ZECHOMAT.LEX is not a regular file" HOME="$nhome" -- \
    timeout 5 "$prefix/bin/zechomat"
done

# An installed file missing, for each launcher.
cp -a "$prefix" "$t/broken"
rm "$t/broken/lib/zechomat/ZECHOMAT.LEX" "$t/broken/lib/zechomat/INSTALL.EXE"
refused missing-lexicon "$t/broken/lib/zechomat/ZECHOMAT.LEX is missing" HOME="$home" -- \
  "$t/broken/bin/zechomat"
refused missing-installer "$t/broken/lib/zechomat/INSTALL.EXE is missing" HOME="$home" -- \
  "$t/broken/bin/zechomat-install"

# Started through a symbolic link (a menu's or a user's own), the disk is still found.
ln -s "$prefix/bin/zechomat" "$t/link"
run link HOME="$home" RETROPC_INPUT="$(script link "$quit")" -- "$t/link"
expect "a link to the launcher starts ZECHOMAT ($(cat "$t/link.err"))" test "$rc" = 0

# --- A launcher cut short leaves nothing behind -------------------------------------------
# A `cp` that stalls (as a slow disk would) until the launcher is ended, at the
# first start's copy of the samples and at a later start's renewal of the
# lexicon; the launcher and its cp get each signal, as a closed terminal or
# Ctrl+C sends it to both. Only SIGKILL leaves a temporary; the next start
# removes it.
slow=$t/slow-bin && mkdir -p "$slow"
printf '#!/bin/sh\n: >"$SLOW_READY"\nexec sleep 1000\n' >"$slow/cp" && chmod +x "$slow/cp"
temporaries() { find "$1/.local/share" -mindepth 1 -name '.*' 2>/dev/null | head -n 3 | tr '\n' ' '; }
for sig in HUP INT TERM KILL; do
  for moment in first renew; do
    khome=$t/kill-$sig-$moment && mkdir -p "$khome"
    if [ "$moment" = renew ]; then
      run kill-setup HOME="$khome" RETROPC_INPUT="$(script kill-setup "$quit")" -- "$prefix/bin/zechomat"
      printf 'broken' >"$khome/.local/share/zechomat/ZECHOMAT.LEX"
    fi
    ready=$t/kill-ready && rm -f "$ready"
    # Its own process group, with the signal's default action (a background
    # job of a script starts with SIGINT ignored).
    env -u XDG_DATA_HOME -u RETROPC_DRIVE_C --default-signal=INT SLOW_READY="$ready" \
      PATH="$slow:$PATH" HOME="$khome" RETROPC_DISPLAY=headless RETROPC_INPUT=/nonexistent \
      setsid "$prefix/bin/zechomat" >/dev/null 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 1200); do
      [ -e "$ready" ] || ! kill -0 "$pid" 2>/dev/null && break
      sleep 0.05
    done
    expect "$sig at $moment: the copy was under way" test -e "$ready"
    kill -s "$sig" -- "-$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if [ "$sig" != KILL ]; then
      expect "$sig at $moment: no temporary left ($(temporaries "$khome"))" test -z "$(temporaries "$khome")"
    fi
    run kill-next HOME="$khome" RETROPC_INPUT="$(script kill-next "$quit")" -- "$prefix/bin/zechomat"
    expect "$sig at $moment: the next start ends normally ($rc: $(cat "$t/kill-next.err"))" test "$rc" = 0
    expect "$sig at $moment: the next start leaves no temporary ($(temporaries "$khome"))" \
      test -z "$(temporaries "$khome")"
    expect "$sig at $moment: the lexicon is whole" \
      cmp -s "$disk/ZECHOMAT.LEX" "$khome/.local/share/zechomat/ZECHOMAT.LEX"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all launcher checks passed"
