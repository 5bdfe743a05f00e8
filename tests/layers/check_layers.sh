#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The layers' rules the compiler cannot see, checked on the sources (which
# headers a program can include, its include paths decide): a program
# (common, toolkit, zechomat, install) reaches no operating system of the
# host's, nor its environment; the PC (platform) never includes a host, nor
# calls the host's operating system, environment or clock. Prints every
# breach and fails when there is one.
set -uo pipefail
src="${1:?usage: check_layers.sh SOURCE_DIR}/src"
cd "$src" || exit 2

# Headers through which a program would reach the host's operating system.
os_headers='(unistd|fcntl|dirent|signal|dlfcn|SDL|SDL2/.*|sys/.*)\.h|fstream|filesystem|thread|chrono|ctime|csignal'

breaches=0
breach() {
  echo "$1"
  breaches=$((breaches + 1))
}

# A quoted include that climbs out of its folder goes around the include paths.
check_program() {
  local dir=$1
  [ -d "$dir" ] || return 0
  while IFS=: read -r file line text; do
    breach "$file:$line: a program includes ${text#*include } by a relative path"
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '^\s*#\s*include "[^"]*\.\./' "$dir")
  while IFS=: read -r file line text; do
    breach "$file:$line: a program includes ${text#*include }, the host's operating system"
  done < <(grep -rn --include='*.cpp' --include='*.h' -E "^\s*#\s*include <($os_headers)>" "$dir")
  while IFS=: read -r file line text; do
    breach "$file:$line: a program reads the host's environment"
  done < <(grep -rn --include='*.cpp' --include='*.h' -E '\bgetenv\b' "$dir")
}

for dir in common toolkit zechomat install; do check_program "$dir"; done

# The PC defines the interfaces its hosts implement; it never includes a host.
while IFS=: read -r file line text; do
  breach "$file:$line: the PC includes a host header: ${text#*include }"
done < <(grep -rn --include='*.cpp' --include='*.h' -E '^\s*#\s*include "host/' platform)

# The PC is portable: the host's operating system, environment and clock
# reach it only through the interfaces its hosts implement.
platform_os_headers='(unistd|fcntl|dirent|signal|dlfcn|pthread|time|SDL|sys/.*)\.h|csignal|ctime|chrono|thread|filesystem'
while IFS=: read -r file line text; do
  breach "$file:$line: the PC includes ${text#*include }, the host's operating system"
done < <(grep -rn --include='*.cpp' --include='*.h' -E "^\s*#\s*include <($platform_os_headers)>" platform)
os_calls='\b(getenv|fopen|freopen|tmpfile|secure_getenv|setenv|popen|pclose|fork|vfork|exec[lv]p?e?|system|signal|sigaction|raise|kill|waitpid|localtime(_r)?|gmtime(_r)?|mktime|gettimeofday|clock_gettime|realpath|opendir|readdir|closedir|stat|lstat|fstat|unlink|rmdir|mkstemp|dup2|umask|chmod|fchmod)\s*\(|::(open|read|write|close|mkdir|lseek|ftruncate)\s*\(|std::time\s*\(|(system|steady|high_resolution)_clock'
while IFS=: read -r file line text; do
  breach "$file:$line: the PC calls the host's operating system: $(sed -E 's/^\s+//' <<<"$text")"
done < <(grep -rn --include='*.cpp' --include='*.h' -E "$os_calls" platform | grep -vE '^[^:]+:[0-9]+:\s*//')

if ((breaches > 0)); then
  echo "$breaches breach(es) of the layers"
  exit 1
fi
echo "the layers hold"
