#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Builds the web page into build/web/ (static files: HTML, JS, WebAssembly,
# the distribution disk) and serves it on 127.0.0.1 until stopped: on port
# 8080, or the first free one after it when 8080 is taken, or on the port
# --port names; it prints the address. With --build it only builds. Installs
# Debian's emscripten and nodejs when missing; the native build (fonts, disk
# files) comes first.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: bash scripts/web.sh [--build | --port N]" >&2; exit 2; }
serve=1 port=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) serve=0; shift ;;
    --port) [ $# -ge 2 ] || usage; port=(--port "$2"); shift 2 ;;
    --port=*) port=("$1"); shift ;;
    *) usage ;;
  esac
done

missing=()
command -v emcmake >/dev/null || missing+=(emscripten)
command -v node >/dev/null || missing+=(nodejs)
# shellcheck source=scripts/packages.sh
source scripts/packages.sh
[ ${#missing[@]} -eq 0 ] || install_packages "${missing[@]}"

bash scripts/setup.sh

# Debian's emscripten finds its JS optimizer's modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
# Debian's emscripten comes with its C and C++ libraries built, in a frozen
# cache that every user reads where it is installed (an empty cache of our
# own would have to be built, which a frozen one forbids).
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release \
  -DNATIVE_BUILD_DIR="$PWD/build" -DWEB_DIR="$PWD/build/web" >/dev/null
cmake --build build/web-build -j "$(nproc)"
echo "The web page is in build/web/ (index.html: ZECHOMAT, install.html: INSTALL)."

if [ "$serve" = 1 ]; then
  exec bash scripts/web-serve.sh "${port[@]}" build/web
fi
