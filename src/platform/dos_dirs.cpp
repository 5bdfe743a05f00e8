// SPDX-License-Identifier: GPL-2.0-or-later
// DOS directories and drives: create and change directory, select a drive,
// and the PC's DOS at power-on.
#include "platform/dos_internal.h"
#include "platform/host.h"
#include "platform/trace.h"

namespace pc::dos {

void Reset(const Config& config, const Attachments& attachments) {
  State& s = S();
  CloseAll();
  s.drives = attachments.drives;
  for (auto& dir : s.cwd) dir.clear();
  s.drive = 2;
  s.error = 0;
  s.defaultDta = FindData();
  s.dta = &s.defaultDta;
  s.searches.clear();
  s.extraAttributes.clear();
  s.heapFree = config.heap;
  if (config.year > 0) {
    s.startDay = DaysFromCivil(config.year, config.month, config.day);
    s.startSecond = 0;
  } else if (attachments.year > 0) {
    s.startDay = DaysFromCivil(attachments.year, attachments.month, attachments.day);
    s.startSecond = attachments.second;
  } else {
    s.startDay = DaysFromCivil(1980, 1, 1);
    s.startSecond = 0;
  }
}

bool MakeDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, r, kPathNotFound)) return TraceFailed("mkdir", r.dos);
  uint16_t code = 0;
  if (r.name.empty() || r.entry)
    code = kAccessDenied;
  else
    code = DriveOf(r.drive)->MakeDir(r.dir, r.name);
  if (code) return TraceFailed("mkdir", r.dos, code);
  trace::Dos("mkdir", r.dos, true, 0);
  return true;
}

bool ChangeDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, r, kPathNotFound)) return TraceFailed("chdir", r.dos);
  if (!r.name.empty() && (!r.entry || !r.entry->isDir))
    return TraceFailed("chdir", r.dos, kPathNotFound);
  std::vector<std::string> parts = r.dirs;
  if (!r.name.empty()) parts.push_back(r.name);
  S().cwd[r.drive] = parts;
  trace::Dos("chdir", r.dos, true, 0);
  return true;
}

void SelectDrive(uint8_t drive) {
  if (DriveOf(drive)) S().drive = drive;
}

uint8_t CurrentDrive() { return static_cast<uint8_t>(S().drive); }

std::string CurrentDir(uint8_t drive) {
  if (!DriveOf(drive)) return "";
  std::string out;
  for (const std::string& p : S().cwd[drive]) out += (out.empty() ? "" : "\\") + p;
  return out;
}

}  // namespace pc::dos
