#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layers' check passes on the sources and finds each kind of breach it
# looks for in a small tree made of them (which headers a program can
# include, the compiler keeps: the layers.* tests).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
check="$here/check_layers.sh"
status=0

if ! out=$(bash "$check" "$here/../.."); then
  echo "the sources break the layers:"
  echo "$out"
  status=1
fi

out=$(bash "$check" "$here/breaches")
if [ $? -ne 1 ]; then
  echo "the check passed a tree that breaks the layers"
  status=1
fi
expected="common/services.cpp:1: a program includes \"../platform/host.h\" by a relative path
toolkit/draw.h:1: a program includes <unistd.h>, the host's operating system
zechomat/main.cpp:3: a program reads the host's environment
platform/vga.cpp:2: the PC includes a host header: \"host/headless.h\"
platform/dos.cpp:1: the PC includes <unistd.h>, the host's operating system
platform/dos.cpp:3: the PC calls the host's operating system: const char* v = std::getenv(\"X\");
6 breach(es) of the layers"
if [ "$out" != "$expected" ]; then
  echo "the check found:"
  echo "$out"
  echo "expected:"
  echo "$expected"
  status=1
fi
exit $status
