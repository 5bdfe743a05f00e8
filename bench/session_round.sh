# SPDX-License-Identifier: GPL-2.0-or-later
# The round of a long headless ZECHOMAT session, for the scripts that time
# one step of it (sourced): the blood-alcohol window, its consumption dialog
# filled glass by glass, the person dialog, closed and opened again.
round=("click 215 45" "click 600 165" "click 360 335")
for _ in $(seq 10); do round+=("click 220 255"); done
round+=("key Esc" "click 415 165")
for _ in $(seq 20); do round+=("click 220 275"); done
round+=("key Esc" "click 50 400" "click 410 295" "key Esc" "key Esc")

# One script of N rounds; every step follows a short wait, as a user's would.
write_script() {
  local n=$1 file=$2
  : >"$file"
  for _ in $(seq "$n"); do
    for step in "${round[@]}"; do printf 'wait 30\n%s\n' "$step" >>"$file"; done
  done
}
