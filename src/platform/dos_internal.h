// SPDX-License-Identifier: GPL-2.0-or-later
// What the parts of DOS share: the state, errors, names and paths, handles
// and the clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_state.h"
#include "platform/drive.h"

namespace pc::dos {

State& S();

// --- Errors: the failing call sets the extended error ---------------------
bool Fail(uint16_t code);
int FailInt(uint16_t code);
// The failing call goes into the trace with its error: `code`, or without
// it the error already set (by Resolve).
int TraceFail(const char* call, const std::string& dos, uint16_t code = kNoError);
bool TraceFailed(const char* call, const std::string& dos, uint16_t code = kNoError);

// --- Names and paths --------------------------------------------------------
unsigned char Upper(unsigned char c);
std::string UpperPath(std::string_view path);
std::string_view TrimRight(std::string_view s);
// The name in directory-entry form: 8 + 3 characters padded with blanks.
std::string EntryForm(std::string_view name);
bool Matches(const std::string& pattern11, const std::string& name11);
// "LPT1", "PRN" and "NUL" name devices in any directory, with any extension.
std::optional<Kind> DeviceOf(std::string_view path);
std::string DeviceName(std::string_view path);
std::string DosPathOf(int drive, const std::vector<std::string>& parts);

Drive* DriveOf(int drive);  // nullptr: no such drive

struct Resolved {
  int drive = 0;
  std::vector<std::string> dirs;    // DOS names of the directory holding `name`
  std::string name;                 // last part; empty: the path is the directory itself
  DriveEntry dir;                   // that directory
  std::optional<DriveEntry> entry;  // the entry of `name`, when it exists
  std::string dos;                  // normalised, e.g. C:\SUB\FILE.TXT
};
// Resolves `path` on its drive, part by part. `badName` is the error for an
// invalid last part; `wildcards` lets the last part be a search pattern.
bool Resolve(std::string_view path, Resolved& r, uint16_t badName, bool wildcards = false);
// The DOS attributes of an entry at `dosPath`.
uint8_t AttributesOf(const DriveEntry& e, const std::string& dosPath);

// --- Handles ------------------------------------------------------------------
OpenFile* FileOf(int handle);

// --- Clock ----------------------------------------------------------------------
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d);
// The PC clock's present moment as a file's date and time.
void Now(uint16_t& time, uint16_t& date);

}  // namespace pc::dos
