// Running a program on the PC from power-on to its end, for RunPc and for
// in-process tests of the end of a run.
#pragma once

#include "platform/host.h"

namespace host {

// Powers a machine on under `settings`, runs `program` on it with `pcHost`
// until the program ends or the PC is switched off, then finishes the run
// once: the printer's last job, RETROPC_STATE and RETROPC_SCREEN, the host's
// last frame, the trace. Returns the process's exit status: the program's
// exit code, or the status the PC was switched off with.
int RunToEnd(const pc::Settings& settings, pc::Host& pcHost, int (*program)());

}  // namespace host
