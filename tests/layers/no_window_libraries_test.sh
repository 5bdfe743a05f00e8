#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The headless host and the tests that open no window link neither SDL nor
# X11: they run where no window system is installed. The programs, which
# offer the window too, do link them (so the check sees what ldd shows).
set -uo pipefail
build=${1:?usage: no_window_libraries_test.sh BUILD}
status=0
window_libraries='libSDL2|libX11|libatk'
for exe in "$build"/tests/test_platform_* "$build"/tests/test_zechomat_* "$build"/tests/test_install_* \
  "$build"/tests/test_common_* "$build"/tests/test_toolkit_* "$build"/tests/test_e2e_* \
  "$build"/tests/test_host_headless_test "$build"/tests/test_host_run_test; do
  [ -x "$exe" ] || continue
  # ldd's whole answer first: a grep that stopped reading early would end
  # ldd with SIGPIPE, which pipefail takes for a failure.
  libraries=$(ldd "$exe")
  if found=$(grep -E "$window_libraries" <<<"$libraries"); then
    echo "$(basename "$exe") links a window system: $found"
    status=1
  fi
done
libraries=$(ldd "$build/disk/ZECHOMAT.EXE")
if ! grep -qE libSDL2 <<<"$libraries"; then
  echo "ZECHOMAT.EXE links no SDL: ldd does not show what this check looks for"
  status=1
fi
exit $status
