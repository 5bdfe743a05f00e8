#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The README and the guides under docs/ link to each other and to their
# pictures: every relative link names a file that is there, and a link to
# "#section" a heading of that file (as GitHub makes a heading's anchor:
# lower case, punctuation dropped, spaces as hyphens).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
status=0

anchors() { # anchors FILE: the anchor of each heading, one a line
  sed -n 's/^#\{1,6\} \(.*\)/\1/p' "$1" | tr '[:upper:]' '[:lower:]' |
    sed 's/[^[:alnum:] _-]//g; s/ /-/g'
}

for page in "$root/README.md" "$root"/docs/*.md; do
  # Links outside code spans: ](target) with no scheme.
  while read -r link; do
    target=${link%%#*}
    anchor=
    [[ $link == *#* ]] && anchor=${link#*#}
    file=$page
    [ -n "$target" ] && file=$(dirname "$page")/$target
    name=${page#"$root"/}
    if [ ! -e "$file" ]; then
      echo "$name links to $link, which is not there"
      status=1
    elif [ -n "$anchor" ] && ! anchors "$file" | grep -qxF "$anchor"; then
      echo "$name links to $link: ${file#"$root"/} has no such section"
      status=1
    fi
  done < <(sed 's/`[^`]*`//g' "$page" | grep -o '](\([^)]*\))' | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
done
exit $status
