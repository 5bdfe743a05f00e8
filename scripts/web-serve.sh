#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Serves a built web page (default build/web/) with web/serve.js on
# 127.0.0.1 until stopped, on the port asked for, or else on 8080 or the
# first free port after it; the server prints the address.
# Usage: web-serve.sh [--port N] [DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: ${0##*/} [--port N] [DIR]" >&2; exit 2; }
port=first-free dir=$root/build/web
while [ $# -gt 0 ]; do
  case $1 in
    --port) [ $# -ge 2 ] || usage; port=$2; shift 2 ;;
    --port=*) port=${1#--port=}; shift ;;
    -*) usage ;;
    *) dir=$1; shift ;;
  esac
done
if [ "$port" != first-free ] && ! [[ $port =~ ^[0-9]{1,5}$ && 10#$port -le 65535 ]]; then
  echo "--port takes a number from 0 to 65535, not \"$port\"" >&2
  exit 2
fi

if [ "$port" = first-free ]; then
  # The first port from 8080 that 127.0.0.1 can listen on now.
  port=$(node -e '
    const net = require("net");
    const first = 8080, last = 8180;
    const probe = (p) => {
      if (p > last) { console.error(`no free port from ${first} to ${last}`); process.exit(1); }
      const s = net.createServer();
      s.once("error", () => probe(p + 1));
      s.listen(p, "127.0.0.1", () => s.close(() => console.log(p)));
    };
    probe(first);')
  [ "$port" = 8080 ] || echo "Port 8080 is taken, so the page is served on port $port."
fi
exec node "$root/web/serve.js" "$dir" "$port"
