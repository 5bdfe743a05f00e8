// SPDX-License-Identifier: GPL-2.0-or-later
// The parts of attaching every host shares, the web page included: kept
// apart from the native sinks so that the page links none of them.
#include <ctime>

#include "host/attach.h"
#include "host/folder_drive.h"

namespace host {

void AttachDrives(const pc::Config& config, pc::Attachments& attachments, FileWrites writes) {
  for (int i = 0; i < 26; ++i)
    if (!config.drives[i].empty())
      attachments.drives[i] = MakeFolderDrive(config.drives[i], writes);
}

void AttachClock(pc::Attachments& attachments, bool virtualDay) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  attachments.year = local.tm_year + 1900;
  attachments.month = local.tm_mon + 1;
  attachments.day = local.tm_mday;
  attachments.second = virtualDay ? 0 : local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace host
