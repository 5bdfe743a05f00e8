#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The README's pictures are the ones the programs make now: each is made
# again from the build and compared with the one under docs/, pixel by pixel
# (ImageMagick's compare).
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
build=${1:?usage: pictures_test.sh BUILD}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/screenshots.sh" "$build" "$work" >/dev/null || exit 1
status=0
for picture in screenshot blood-alcohol install; do
  # Pixels, not bytes: another libpng may compress the same picture otherwise.
  differ=$(compare -metric AE "$work/$picture.png" "$root/docs/$picture.png" null: 2>&1)
  if [ "$differ" != 0 ]; then
    echo "docs/$picture.png is not what the programs show now: run bash scripts/screenshots.sh"
    status=1
  fi
done
exit $status
