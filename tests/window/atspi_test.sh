#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# ZECHOMAT's window through the accessibility bus (AT-SPI), as a screen
# reader reads it: in a D-Bus session of the test's own with at-spi2-core's
# bus, a pyatspi client (atspi_check.py) finds the application and its
# frame, the toolbar's buttons by name with their jobs, places and click
# action, the file list with its selection in a modal dialog, the peak with
# its name and value and the curve as a table of 24 rows under its headers,
# the reset question as a modal alert answered through its button, and the
# focus and announcement events in the program's order; every value as the
# headless run's `semantics` documents of the same steps say. With Orca
# running, RETROPC_SPEECH leaves the speaking to it.
# Usage: atspi_test.sh BUILD_DIR
set -uo pipefail

build=${1:?usage: atspi_test.sh BUILD_DIR}
test_name=atspi_test
source "$(dirname "$0")/xvfb.bash"
need_tools xdotool gdbus
[ -x "$build/disk/ZECHOMAT.EXE" ] || fail "ZECHOMAT.EXE is not built"
launcher=/usr/libexec/at-spi-bus-launcher
for tool in dbus-run-session "$launcher"; do
  command -v "$tool" >/dev/null || fail "$tool is missing (see scripts/packages.txt)"
done
# Debian's pyatspi is for Debian's python, whatever python3 comes first on PATH.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is missing (see scripts/packages.txt)"
check=$(cd "$(dirname "$0")" && pwd)/atspi_check.py

start_xvfb 1024x768
X mousemove 1023 767
cp -r "$build/disk" "$work/disk"
# The bridge's module where the window looks for it: beside the disk.
cp -r "$build/zechomat-host" "$work/zechomat-host"
mkdir "$work/headless"

# --- The reference: the same steps headless. ----------------------------------
cat >"$work/script.txt" <<END
wait 500
semantics $work/headless/main.json
key Ctrl-L
wait 500
semantics $work/headless/files.json
key Enter
wait 500
click 215 45
wait 500
semantics $work/headless/curve.json
click 565 165
wait 500
semantics $work/headless/question.json
click 410 242
wait 500
END
RETROPC_DISPLAY=headless RETROPC_INPUT="$work/script.txt" RETROPC_LPT1=none RETROPC_DATE=2027-01-04 \
  RETROPC_SEMANTICS="$work/headless/announcements.jsonl" timeout 60 "$work/disk/ZECHOMAT.EXE" \
  >"$work/headless.out" 2>"$work/headless.err" </dev/null
grep -q '"Höchstwert 2,40 Promille"' "$work/headless/announcements.jsonl" ||
  fail "the headless run did not compute MUSTER1's peak"

# A stand-in for spd-say that notes what it is asked, and one for Orca's
# process; a client that loads MUSTER1 by key and waits for it on the bus.
mkdir "$work/bin"
printf '#!/bin/sh\necho "$*" >>"$SPEECH_LOG"\n' >"$work/bin/spd-say"
# Its process is named orca, as Orca's is.
printf '#!/bin/sh\nwhile :; do sleep 0.2; done\n' >"$work/bin/orca"
chmod +x "$work/bin/spd-say" "$work/bin/orca"
loaded=$work/loaded.py
cat >"$loaded" <<'END'
import subprocess, sys, time
import pyatspi
def label():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "ZECHOMAT" and a.childCount:
            a.clear_cache()
            for o in a[0]:
                if o is not None and o.name.startswith("Datei: "):
                    return o.queryText().getText(0, -1)
    return None
end = time.monotonic() + 30
while label() is None and time.monotonic() < end:
    time.sleep(0.1)
subprocess.run(["xdotool", "key", "--window", sys.argv[1], "ctrl+l"], check=True)
time.sleep(0.5)
subprocess.run(["xdotool", "key", "--window", sys.argv[1], "Return"], check=True)
while label() != "MUSTER1" and time.monotonic() < end:
    time.sleep(0.1)
time.sleep(1)
sys.exit(0 if label() == "MUSTER1" else 1)
END
# --- The window and the client, in a session of their own. --------------------
cat >"$work/session.sh" <<END
set -u
$launcher --launch-immediately >"$work/launcher.log" 2>&1 &
launcher_pid=\$!
pc_pid=
trap 'kill \$launcher_pid \$pc_pid 2>/dev/null; wait' EXIT
for _ in \$(seq 100); do
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \\
    --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
RETROPC_DISPLAY=window RETROPC_SCALE=1 RETROPC_LPT1=none RETROPC_DATE=2027-01-04 \\
  timeout 120 "$work/disk/ZECHOMAT.EXE" >"$work/window.out" 2>"$work/window.err" </dev/null &
pc_pid=\$!
wid=\$(timeout 20 xdotool search --sync --limit 1 --name '^ZECHOMAT\$') || exit 2
timeout 20 xdotool windowfocus --sync "\$wid" 2>/dev/null
timeout 120 "$python" "$check" "\$wid" "$work/headless" || exit 1
kill \$pc_pid 2>/dev/null
wait \$pc_pid 2>/dev/null

# The window's voice with Orca running: silent. Without Orca: it speaks.
voiced() {  # LOG: MUSTER1 loaded in a window with RETROPC_SPEECH=1, spd-say noting into LOG
  PATH="$work/bin:\$PATH" SPEECH_LOG=\$1 RETROPC_SPEECH=1 RETROPC_DISPLAY=window RETROPC_SCALE=1 \\
    RETROPC_LPT1=none timeout 120 "$work/disk/ZECHOMAT.EXE" >>"$work/window.out" 2>>"$work/window.err" </dev/null &
  pc_pid=\$!
  wid=\$(timeout 20 xdotool search --sync --limit 1 --name '^ZECHOMAT\$') || exit 2
  timeout 20 xdotool windowfocus --sync "\$wid" 2>/dev/null
  timeout 60 "$python" "$loaded" "\$wid" || exit 3
  kill \$pc_pid 2>/dev/null
  wait \$pc_pid 2>/dev/null
}
voiced "$work/alone.txt"
[ -s "$work/alone.txt" ] || exit 4
"$work/bin/orca" &
orca_pid=\$!
voiced "$work/with_orca.txt"
kill \$orca_pid
[ -s "$work/with_orca.txt" ] && exit 5
exit 0
END
[ -s "$work/session.sh" ] || fail "cannot write the session's script"
# Everything of the session ends with it: the bus, its launcher, the window.
timeout 180 dbus-run-session -- bash "$work/session.sh" >"$work/check.log" 2>"$work/session.log"
status=$?
cat "$work/check.log"
[ "$status" = 2 ] && fail "no window titled ZECHOMAT"
[ "$status" = 3 ] && fail "MUSTER1 was not loaded in the window with a voice"
[ "$status" = 4 ] && fail "the window's voice said nothing without a screen reader"
[ "$status" = 5 ] && fail "the window's voice spoke while Orca ran: $(cat "$work/with_orca.txt")"
[ "$status" = 0 ] || fail "the screen reader's view differs (status $status)"
grep -q ' events; ' "$work/check.log" || fail "the client did not get through its checks"
[ -s "$work/window.err" ] && fail "the window wrote to standard error: $(cat "$work/window.err")"
echo "PASS: the window's meaning through AT-SPI as the headless semantics"
