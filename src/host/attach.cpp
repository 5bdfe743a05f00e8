#include "host/attach.h"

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
  return RunToEnd(settings, Attach(settings), pcHost, program);
}

}  // namespace host
