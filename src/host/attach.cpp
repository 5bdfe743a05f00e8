// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/attach.h"

#include <csignal>
#include <cstdio>
#include <utility>

#include "host/print_sinks.h"
#include "host/run.h"
#include "host/lines_file.h"
#include "host/signals.h"

namespace host {

pc::Attachments Attach(const Settings& settings) {
  pc::Attachments attachments;
  IgnoreFileSizeLimit();
  AttachDrives(settings, attachments);
  attachments.printer = MakePrintSink(settings);
  if (!settings.trace.empty()) attachments.trace = LinesFile(settings.trace, "RETROPC_TRACE");
  if (!settings.semantics.empty()) attachments.announcements = LinesFile(settings.semantics, "RETROPC_SEMANTICS");
  AttachClock(attachments, settings.clock == Options::Clock::kVirtual);
  return attachments;
}

void PowerOn(const Settings& settings) { pc::PowerOn(settings, Attach(settings)); }

int RunToEnd(const Settings& settings, pc::Host& pcHost, int (*program)()) {
  // A trace or announcements file nobody reads would lose the run's lines:
  // the start ends with status 1 instead.
  for (auto [setting, path] : {std::pair{"RETROPC_TRACE", &settings.trace},
                               std::pair{"RETROPC_SEMANTICS", &settings.semantics}})
    if (!path->empty() && NobodyReads(*path)) {
      std::fprintf(stderr, "%s: nobody reads %s\n", setting, path->c_str());
      return 1;
    }
  return RunToEnd(settings, Attach(settings), pcHost, program);
}

}  // namespace host
