// SPDX-License-Identifier: GPL-2.0-or-later
// What a host attaches to a machine it powers on: its folders as drives,
// the print sink RETROPC_LPT1 names, the trace file and the host's clock.
#pragma once

#include "host/folder_drive.h"
#include "host/settings.h"
#include "platform/host.h"

namespace host {

// Everything RETROPC_* names: the drives, the print sink, the trace file and
// the clock.
pc::Attachments Attach(const Settings& settings);
// The parts every host attaches alike, the web page too: the drives'
// folders, and the host's date and time of day (with `virtualDay`, the day
// starts at midnight).
void AttachDrives(const pc::Config& config, pc::Attachments& attachments,
                  FileWrites writes = FileWrites::kWholeAtClose);
void AttachClock(pc::Attachments& attachments, bool virtualDay);

// Powers a machine on under `settings` with what Attach gives.
void PowerOn(const Settings& settings);

}  // namespace host
