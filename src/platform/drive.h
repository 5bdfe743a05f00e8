// SPDX-License-Identifier: GPL-2.0-or-later
// A drive as the PC's DOS sees it, provided by the host: a folder of the
// host's (8.3 names mapped onto its files, nothing outside it reachable), an
// in-memory drive for tests, a browser's storage. Everything it is asked and
// answers is in DOS's terms: DOS names, packed dates and times, extended
// error codes (0 for success).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace pc::dos {

// One entry of a drive.
struct DriveEntry {
  std::string name;   // DOS name, 8.3 and upper case; empty for the root
  std::string where;  // the drive's own reference to the entry, passed back to it
  bool isDir = false;
  bool complete = false;  // readOnly, size, time and date are filled in
  bool readOnly = false;
  uint32_t size = 0;
  uint16_t time = 0, date = 0;
};

class DriveFile {
 public:
  virtual ~DriveFile() = default;
  virtual uint16_t Read(void* buffer, int count, int& done) = 0;
  // A full disk writes less than `count` and is no error.
  virtual uint16_t Write(const void* buffer, int count, int& done) = 0;
  virtual uint16_t Seek(long offset, int origin, long& at) = 0;  // origin 0 start, 1 current, 2 end
  virtual uint16_t Truncate() = 0;                               // at the current position
  virtual uint16_t GetTime(uint16_t& time, uint16_t& date) = 0;
  virtual uint16_t SetTime(uint16_t time, uint16_t date) = 0;
  virtual uint16_t Close() = 0;
  // Equal for two open files of the same file.
  virtual std::string Identity() = 0;
};

class Drive {
 public:
  virtual ~Drive() = default;
  // The root directory; false when the drive is not ready.
  virtual bool Root(DriveEntry& root) = 0;
  // The entries of directory `dir` whose names `wanted` accepts (all without
  // it), in the order of their names, at most one per name. The read-only
  // bit, size and times may be left for Complete.
  virtual uint16_t List(const DriveEntry& dir,
                        const std::function<bool(const std::string&)>& wanted,
                        std::vector<DriveEntry>& entries) = 0;
  // Fills in what List left out; false when the entry has gone meanwhile.
  virtual bool Complete(DriveEntry& entry) = 0;
  virtual uint16_t Open(const DriveEntry& file, Access access, std::unique_ptr<DriveFile>& out) = 0;
  // Creates `name` in `dir` empty, or empties `existing`, the entry of that
  // name (nullptr when there is none).
  virtual uint16_t Create(const DriveEntry& dir, const std::string& name,
                          const DriveEntry* existing, bool readOnly,
                          std::unique_ptr<DriveFile>& out) = 0;
  virtual uint16_t Delete(const DriveEntry& file) = 0;
  virtual uint16_t MakeDir(const DriveEntry& dir, const std::string& name) = 0;
  // Equal to the Identity of the files open on `file`.
  virtual std::string Identity(const DriveEntry& file) = 0;
  // The DOS names, from the root, of the host file at `hostPath` when the
  // drive holds it (the running program's own path).
  virtual bool Holds(const std::string& /*hostPath*/, std::vector<std::string>& /*names*/) {
    return false;
  }
};

// A name as DOS takes it: upper case, base cut to 8 and extension to 3
// characters, trailing blanks of both dropped; nullopt when it is no valid
// name. `wildcards` lets '*' and '?' stand.
std::optional<std::string> DosName(std::string_view name, bool wildcards = false);

// An in-memory drive, empty, for tests of the PC on its own.
std::shared_ptr<Drive> MakeMemoryDrive();

}  // namespace pc::dos
