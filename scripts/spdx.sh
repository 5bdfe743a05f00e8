#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Gives every source file of the project its licence line,
#   SPDX-License-Identifier: GPL-2.0-or-later
# as a comment in the file's own style, among its first lines: first of all,
# or after a line that must stay first (#!, <!DOCTYPE, <?xml). A file that
# has the line keeps it as it is. With --check it changes nothing, lists the
# files without it and ends with status 1 when there are any.
# Usage: spdx.sh [--check] [ROOT]   (ROOT: default this checkout)
set -euo pipefail
check=0
[ "${1:-}" = --check ] && { check=1; shift; }
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"
id="SPDX-License-Identifier: GPL-2.0-or-later"

# The files: what git knows of (committed or new), else what is there,
# without builds, installed npm packages and test data.
files() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z --cached --others --exclude-standard
  else
    find . \( -name '.git' -o -name 'build*' -o -name node_modules \) -prune -o -type f -printf '%P\0'
  fi | grep -zv -e '^tests/fuzz/corpus/' -e '^tests/layers/breaches/' -e '^tests/scripts/results/' \
    -e '^node_modules/'
}

# The comment a file takes its line in, from its name (or its #! line):
# "PREFIX|SUFFIX"; nothing for a file that is no source.
style() {
  case ${1##*/} in
    *.cpp | *.h | *.js) echo '// |' ;;
    *.css) echo '/* | */' ;;
    *.html | *.html.in | *.xml | *.xml.in) echo '<!-- | -->' ;;
    *.sh | *.bash | *.cmake | CMakeLists.txt | *.desktop) echo '# |' ;;
    *.1.in | *.man) echo '.\" |' ;;
    *.*) ;;
    *) if [ "$(head -c 2 -- "$1")" = '#!' ]; then echo '# |'; fi ;;
  esac
}

missing=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  kind=$(style "$file") || true
  [ -n "$kind" ] || continue
  head -n 5 -- "$file" | grep -qF "$id" && continue
  missing+=("$file")
  [ "$check" = 1 ] && continue
  line="${kind%%|*}$id${kind#*|}"
  first=$(head -n 1 -- "$file")
  tmp=$(mktemp "$file.XXXXXX")
  if [[ $first == '#!'* || $first == '<!DOCTYPE'* || $first == '<!doctype'* || $first == '<?xml'* ]]; then
    { printf '%s\n%s\n' "$first" "$line"; tail -n +2 -- "$file"; } >"$tmp"
  else
    { printf '%s\n' "$line"; cat -- "$file"; } >"$tmp"
  fi
  chmod --reference="$file" "$tmp"
  mv -- "$tmp" "$file"
done < <(files)

if [ "$check" = 1 ]; then
  if [ ${#missing[@]} -gt 0 ]; then
    for file in "${missing[@]}"; do echo "$file has no \"$id\" among its first lines"; done
    echo "bash scripts/spdx.sh adds it"
    exit 1
  fi
else
  echo "${#missing[@]} files given their licence line"
fi
