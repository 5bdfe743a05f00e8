// SPDX-License-Identifier: GPL-2.0-or-later
// DOS paths: a path resolved part by part on its drive, attributes, and the
// running program's own path.
#include "platform/cp437.h"
#include "platform/dos_internal.h"
#include "platform/machine.h"

namespace pc::dos {
namespace {

// The entry `name` in `dir`, complete; false when there is none.
bool Lookup(Drive& drive, const DriveEntry& dir, const std::string& name, DriveEntry& out) {
  std::vector<DriveEntry> entries;
  auto same = [&](const std::string& n) { return n == name; };
  if (drive.List(dir, same, entries) != kNoError) return false;
  for (DriveEntry& e : entries) {
    if (!drive.Complete(e)) continue;
    out = std::move(e);
    return true;
  }
  return false;
}

}  // namespace

Drive* DriveOf(int drive) { return drive >= 0 && drive < 26 ? S().drives[drive].get() : nullptr; }

bool Resolve(std::string_view path, Resolved& r, uint16_t badName, bool wildcards) {
  State& s = S();
  r = Resolved();
  r.drive = s.drive;
  if (path.empty()) return Fail(badName);
  if (path.size() >= 2 && path[1] == ':') {
    unsigned char letter = Upper(static_cast<unsigned char>(path[0]));
    if (letter < 'A' || letter > 'Z') {
      r.dos = UpperPath(path);
      return Fail(kInvalidDrive);
    }
    r.drive = letter - 'A';
    path.remove_prefix(2);
  }
  Drive* drive = DriveOf(r.drive);
  if (!drive) {
    r.dos = std::string(1, static_cast<char>('A' + r.drive)) + ":" + UpperPath(path);
    return Fail(kInvalidDrive);
  }
  std::vector<std::string> parts;
  bool absolute = !path.empty() && (path[0] == '\\' || path[0] == '/');
  if (!absolute) parts = s.cwd[r.drive];
  if (absolute) path.remove_prefix(1);
  bool trailing = false;
  while (!path.empty()) {
    std::size_t sep = path.find_first_of("\\/");
    std::string_view part = path.substr(0, sep);
    bool last = sep == std::string_view::npos;
    path = last ? std::string_view() : path.substr(sep + 1);
    if (!last && path.empty()) trailing = true;
    if (part == ".") continue;
    if (part == "..") {
      // ".." never leaves the drive's root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    auto name = DosName(part, wildcards && last);
    if (!name) {
      r.dos = DosPathOf(r.drive, parts) + (parts.empty() ? "" : "\\") + UpperPath(part);
      return Fail(last ? badName : uint16_t{kPathNotFound});
    }
    parts.push_back(*name);
    if (!last && name->find_first_of("*?") != std::string::npos) {
      r.dos = DosPathOf(r.drive, parts);
      return Fail(kPathNotFound);
    }
  }
  r.dos = DosPathOf(r.drive, parts);
  if (trailing) return Fail(kPathNotFound);
  if (!drive->Root(r.dir)) return Fail(kNotReady);
  if (!parts.empty()) {
    r.name = parts.back();
    parts.pop_back();
  }
  r.dirs = parts;
  for (const std::string& dir : parts) {
    DriveEntry e;
    if (!Lookup(*drive, r.dir, dir, e) || !e.isDir) return Fail(kPathNotFound);
    r.dir = std::move(e);
  }
  if (!r.name.empty() && r.name.find_first_of("*?") == std::string::npos) {
    DriveEntry e;
    if (Lookup(*drive, r.dir, r.name, e)) r.entry = std::move(e);
  }
  return true;
}

uint8_t AttributesOf(const DriveEntry& e, const std::string& dosPath) {
  uint8_t a = e.isDir ? kDirectory : kArchive;
  if (e.readOnly) a |= kReadOnly;
  auto it = S().extraAttributes.find(dosPath);
  if (it != S().extraAttributes.end()) a |= it->second;
  return a;
}

std::string ProgramPath() {
  const std::string& host = CurrentMachine().config.programHostPath;
  std::vector<int> order = {2};
  for (int i = 0; i < 26; ++i)
    if (i != 2) order.push_back(i);
  for (int drive : order) {
    std::vector<std::string> names;
    Drive* d = DriveOf(drive);
    if (d && d->Holds(host, names) && !names.empty()) return DosPathOf(drive, names);
  }
  std::string base = host.substr(host.find_last_of('/') + 1);
  auto name = DosName(Cp437FromUtf8(base));
  return "C:\\" + (name ? *name : std::string("PROGRAM.EXE"));
}

}  // namespace pc::dos
