// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/run.h"

#include <cstdio>

#include "host/outputs.h"
#include "platform/printer.h"
#include "platform/trace.h"

namespace host {

int RunToEnd(const Settings& settings, const pc::Attachments& attachments, pc::Host& pcHost,
             int (*program)()) {
  pc::PowerOn(settings, attachments);
  pc::SetHost(&pcHost);
  pc::RunEnded end = pc::RunProgram(program);
  pc::printer::Flush();  // the last job, before the host hears of the end
  WriteEndOutputs(settings);
  if (end.programEnded) pcHost.ProgramEnded(end.status);
  pc::trace::Close();
  std::fflush(stdout);
  pc::SetHost(nullptr);
  return end.status;
}


}  // namespace host
