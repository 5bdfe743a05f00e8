// SPDX-License-Identifier: GPL-2.0-or-later
// DOS directory search: find first and find next into the disk transfer area.
#include <algorithm>

#include "platform/dos_internal.h"
#include "platform/trace.h"

namespace pc::dos {
namespace {

// The search's next match, with the size, time and read-only bit of an entry
// read from its drive only now; entries gone since the listing are passed over.
bool NextFound(Search& search, FindData& found) {
  Drive* drive = DriveOf(search.drive);
  for (; search.next < search.dots.size() + search.entries.size(); ++search.next) {
    if (search.next < search.dots.size()) {
      found = search.dots[search.next++];
      return true;
    }
    DriveEntry& e = search.entries[search.next - search.dots.size()];
    if (!drive || !drive->Complete(e)) continue;
    found = FindData();
    found.name = e.name;
    found.attribute =
        AttributesOf(e, search.dirDos + (search.dirDos.back() == '\\' ? "" : "\\") + e.name);
    found.size = e.isDir ? 0 : e.size;
    found.time = e.time;
    found.date = e.date;
    ++search.next;
    return true;
  }
  return false;
}

}  // namespace

void SetDta(FindData* dta) { S().dta = dta ? dta : &S().defaultDta; }

bool FindFirst(std::string_view pattern, uint16_t attributes) {
  State& s = S();
  FindData& dta = *s.dta;
  if (dta.search >= 0) s.searches.erase(dta.search);
  dta.search = -1;
  Resolved r;
  if (!Resolve(pattern, r, kFileNotFound, true)) return TraceFailed("find", r.dos);
  if (r.name.empty()) return TraceFailed("find", r.dos, kNoMoreFiles);
  Search search;
  search.drive = r.drive;
  search.dirDos = DosPathOf(r.drive, r.dirs);
  if (DeviceOf(pattern) && r.name.find_first_of("*?") == std::string::npos) {
    // As in DOS, a device is found in every directory, whatever the drive holds.
    FindData d;
    d.name = DeviceName(pattern);
    d.attribute = kDevice;
    Now(d.time, d.date);
    search.dots.push_back(std::move(d));  // served before any drive entry, as the dots are
  } else if ((attributes & 0xFF) != kVolumeLabel) {  // a volume label: our drives have none
    Drive& drive = *DriveOf(r.drive);
    std::string want = EntryForm(r.name);
    auto accept = [&](uint8_t attr) {
      return (attr & (kHidden | kSystem | kDirectory) & ~attributes) == 0;
    };
    if (!r.dirs.empty() && accept(kDirectory)) {
      DriveEntry dir = r.dir;
      drive.Complete(dir);
      for (const char* name : {".", ".."}) {
        if (!Matches(want, EntryForm(name))) continue;
        FindData d;
        d.name = name;
        d.attribute = kDirectory;
        d.time = dir.time;
        d.date = dir.date;
        search.dots.push_back(std::move(d));
      }
    }
    auto matching = [&](const std::string& name) { return Matches(want, EntryForm(name)); };
    if (uint16_t code = drive.List(r.dir, matching, search.entries))
      return TraceFailed("find", r.dos, code);
    // Acceptance needs no size or time: hidden, system and directory are
    // known without them.
    std::string prefix = search.dirDos + (r.dirs.empty() ? "" : "\\");
    std::erase_if(search.entries,
                  [&](const DriveEntry& e) { return !accept(AttributesOf(e, prefix + e.name)); });
  }
  FindData first;
  if (!NextFound(search, first)) return TraceFailed("find", r.dos, kNoMoreFiles);
  trace::Dos("find", r.dos, true, 0);
  int id = s.nextSearch++;
  s.searches[id] = std::move(search);
  // A program that drops searches unfinished must not make the table grow.
  while (s.searches.size() > 64) s.searches.erase(s.searches.begin());
  dta = first;
  dta.search = id;
  return true;
}

bool FindNext() {
  State& s = S();
  FindData& dta = *s.dta;
  auto it = s.searches.find(dta.search);
  if (it == s.searches.end()) return Fail(kNoMoreFiles);
  FindData found;
  if (!NextFound(it->second, found)) {
    s.searches.erase(it);
    dta.search = -1;
    return Fail(kNoMoreFiles);
  }
  int id = dta.search;
  dta = found;
  dta.search = id;
  return true;
}

}  // namespace pc::dos
