// SPDX-License-Identifier: GPL-2.0-or-later
// Running a program on the PC from power-on to its end: the same for every
// host, with the backend that shows and feeds the PC chosen by the settings.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "host/runtime.h"
#include "host/settings.h"
#include "platform/host.h"

namespace host {

// Powers a machine on under `settings` with `attachments`, runs `program` on
// it with `pcHost` until the program ends or the PC is switched off, then
// finishes the run once: the printer's last job, RETROPC_STATE and
// RETROPC_SCREEN, the host's last frame, the trace. Returns the process's
// exit status: the program's exit code, or the status the PC was switched
// off with.
int RunToEnd(const Settings& settings, const pc::Attachments& attachments, pc::Host& pcHost,
             int (*program)());
// The same with what Attach gives for `settings`.
int RunToEnd(const Settings& settings, pc::Host& pcHost, int (*program)());

// The backend registry: one row per way of showing and feeding the PC.
struct Backend {
  Options::Display display;  // the RETROPC_DISPLAY that chooses it
  Options::Clock clock;      // the host's clock, or headless time
  // nullptr with a one-line message in `error` when it cannot start.
  std::unique_ptr<Medium> (*make)(const Settings& settings, std::string& error);
  int failStatus;  // the process's status when it cannot start
};

// Reads the settings from the environment, starts the backend they name and
// runs `program` to its end on the runtime with that backend's medium.
// Returns the process's exit status (1 when a setting is bad or the backend
// cannot start); a run a signal ended dies of that signal once the medium is
// given back.
int RunPc(int argc, char** argv, int (*program)(), std::span<const Backend> backends);

// The program's name as a title: "ZECHOMAT" for .../ZECHOMAT.EXE.
std::string ProgramTitle(const std::string& programHostPath);

// The voice RETROPC_SPEECH asks for (spd-say, the program's name as its
// application); nullptr when it is off. What it cannot say is told on
// standard error and in a notice.
std::unique_ptr<Voice> MakeVoice(const Settings& settings);

}  // namespace host
