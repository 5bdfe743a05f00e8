# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the Orca benches (sourced): Orca speaking through a
# speech-dispatcher whose only output module writes each text to
# $work/heard.txt. Needs $work, HOME and XDG_RUNTIME_DIR of the bench's own,
# a session bus with the accessibility bus, and a `pids` array the bench
# ends; start_orca returns once Orca has said it is on.
start_orca() {
  local speechd=$work/speechd socket=$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock
  mkdir -p "$speechd/modules" "$work/speechd-log"
  cat >"$speechd/speechd.conf" <<END
LogLevel 3
LogDir "$work/speechd-log"
DefaultLanguage "de"
AddModule "log" "sd_generic" "log.conf"
DefaultModule log
AudioOutputMethod "alsa"
END
  # Nothing is played: ALSA's default device is the null one.
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' >"$HOME/.asoundrc"
  cat >"$speechd/modules/log.conf" <<END
GenericExecuteSynth "printf '%s\\\\n' \\'\$DATA\\' >>$work/heard.txt"
GenericLanguage "de" "de" "utf-8"
GenericLanguage "en" "en" "utf-8"
AddVoice "de" "MALE1" "de"
AddVoice "en" "MALE1" "en"
END
  : >"$work/heard.txt"
  # On its usual socket in our runtime folder, where Orca looks for it.
  speech-dispatcher -s -t 0 -C "$speechd" >"$work/speechd.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [ -S "$socket" ] && break
    sleep 0.1
  done
  [ -S "$socket" ] || { echo "speech-dispatcher did not start (see $work/speechd.out)" >&2; return 1; }
  orca --replace -u "$work/orca" --debug-file "$work/orca.debug" >"$work/orca.out" 2>&1 &
  pids+=($!)
  # Orca is up when it has said so.
  for _ in $(seq 300); do
    [ -s "$work/heard.txt" ] && break
    sleep 0.1
  done
  [ -s "$work/heard.txt" ] || { echo "Orca said nothing (see $work/orca.out)" >&2; return 1; }
}
