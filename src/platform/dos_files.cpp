// SPDX-License-Identifier: GPL-2.0-or-later
// DOS handles: files on the drives and the devices LPT1 and NUL, opened,
// read, written, dated and closed.
#include <algorithm>

#include "platform/dos_internal.h"
#include "platform/printer.h"
#include "platform/trace.h"

namespace pc::dos {
namespace {

constexpr uint16_t kInvalidFunction = 1;
// LPT1 as DOS reports it: a character device that is not at its end.
constexpr uint16_t kPrinterInfo = 0x80C0;
constexpr uint16_t kNulInfo = 0x80C4;
constexpr uint16_t kRawBit = 0x20;

int FreeSlot() {
  for (int i = 0; i < kMaxOpenFiles; ++i)
    if (!S().files[i]) return i;
  return -1;
}

int AddFile(OpenFile file) {
  int slot = FreeSlot();
  S().files[slot] = std::move(file);
  return slot + kFirstHandle;
}

// Whether a handle is open on `identity`: replacing that file would destroy
// what is being read (e.g. a copy onto itself under another name).
bool OpenAnywhere(const std::string& identity) {
  if (identity.empty()) return false;  // the drive cannot tell
  for (const auto& f : S().files)
    if (f && f->file && f->file->Identity() == identity) return true;
  return false;
}

int OpenDevice(std::string_view path, Kind kind, const char* call) {
  std::string name = DeviceName(path);
  if (FreeSlot() < 0) return TraceFail(call, name, kTooManyOpenFiles);
  trace::Dos(call, name, true, 0);
  OpenFile f;
  f.kind = kind;
  f.dosPath = name;
  f.deviceInfo = kind == Kind::kPrinter ? kPrinterInfo : kNulInfo;
  return AddFile(std::move(f));
}

}  // namespace

OpenFile* FileOf(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || !S().files[slot]) return nullptr;
  return &*S().files[slot];
}

void CloseAll() {
  for (auto& f : S().files) {
    if (f && f->file) f->file->Close();
    f.reset();
  }
}

void CloseAllAtEnd() {
  for (int slot = 0; slot < kMaxOpenFiles; ++slot)
    if (S().files[slot]) Close(slot + kFirstHandle);
}

int Open(std::string_view path, Access access) {
  if (auto device = DeviceOf(path)) return OpenDevice(path, *device, "open");
  Resolved r;
  if (!Resolve(path, r, kFileNotFound)) return TraceFail("open", r.dos);
  if (r.name.empty() || (r.entry && r.entry->isDir)) return TraceFail("open", r.dos, kAccessDenied);
  if (!r.entry) return TraceFail("open", r.dos, kFileNotFound);
  if (access != Access::kRead && (AttributesOf(*r.entry, r.dos) & kReadOnly))
    return TraceFail("open", r.dos, kAccessDenied);
  if (FreeSlot() < 0) return TraceFail("open", r.dos, kTooManyOpenFiles);
  OpenFile f;
  f.drive = r.drive;
  f.dosPath = r.dos;
  if (uint16_t code = DriveOf(r.drive)->Open(*r.entry, access, f.file))
    return TraceFail("open", r.dos, code);
  trace::Dos("open", r.dos, true, 0);
  return AddFile(std::move(f));
}

int Create(std::string_view path, uint8_t attributes) {
  if (auto device = DeviceOf(path)) return OpenDevice(path, *device, "create");
  Resolved r;
  if (!Resolve(path, r, kPathNotFound)) return TraceFail("create", r.dos);
  if (r.name.empty() || (r.entry && r.entry->isDir))
    return TraceFail("create", r.dos, r.name.empty() ? kPathNotFound : kAccessDenied);
  Drive& drive = *DriveOf(r.drive);
  if (r.entry && (AttributesOf(*r.entry, r.dos) & kReadOnly))
    return TraceFail("create", r.dos, kAccessDenied);
  if (r.entry && OpenAnywhere(drive.Identity(*r.entry)))
    return TraceFail("create", r.dos, kAccessDenied);
  if (FreeSlot() < 0) return TraceFail("create", r.dos, kTooManyOpenFiles);
  OpenFile f;
  f.drive = r.drive;
  f.dosPath = r.dos;
  f.written = f.stamp = true;
  const DriveEntry* existing = r.entry ? &*r.entry : nullptr;
  if (uint16_t code = drive.Create(r.dir, r.name, existing, attributes & kReadOnly, f.file))
    return TraceFail("create", r.dos, code);
  uint8_t extra = attributes & (kHidden | kSystem);
  if (extra)
    S().extraAttributes[r.dos] = extra;
  else
    S().extraAttributes.erase(r.dos);
  trace::Dos("create", r.dos, true, 0);
  return AddFile(std::move(f));
}

int Read(int handle, void* buffer, int count) {
  OpenFile* f = FileOf(handle);
  if (!f) return FailInt(kInvalidHandle);
  if (count <= 0 || f->kind != Kind::kFile) return 0;
  int done = 0;
  if (uint16_t code = f->file->Read(buffer, count, done)) return FailInt(code);
  return done;
}

int Write(int handle, const void* buffer, int count) {
  OpenFile* f = FileOf(handle);
  if (!f) return FailInt(kInvalidHandle);
  if (count < 0) return 0;
  if (f->kind == Kind::kNul) return count;
  if (f->kind == Kind::kPrinter) {
    if (count == 0) return 0;
    if (!printer::Write(std::string_view(static_cast<const char*>(buffer), count)))
      return FailInt(kNotReady);
    return count;
  }
  f->written = f->stamp = true;
  if (count == 0) {
    // Writing nothing cuts the file at the current position.
    if (uint16_t code = f->file->Truncate()) return FailInt(code);
    return 0;
  }
  int done = 0;
  if (uint16_t code = f->file->Write(buffer, count, done)) return FailInt(code);
  return done;
}

bool Close(int handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  uint16_t code = 0;
  if (f->file) {
    // A file written to takes the PC's date and time, as DOS dates it at close.
    if (f->stamp) {
      uint16_t time, date;
      Now(time, date);
      f->file->SetTime(time, date);
    }
    code = f->file->Close();
  }
  S().files[handle - kFirstHandle].reset();
  return code == 0 || Fail(code);
}

long Seek(int handle, long offset, int origin) {
  OpenFile* f = FileOf(handle);
  if (!f) return FailInt(kInvalidHandle);
  if (f->kind != Kind::kFile) return 0;
  if (origin < 0 || origin > 2) return FailInt(kInvalidFunction);
  long at = 0;
  if (uint16_t code = f->file->Seek(offset, origin, at)) return FailInt(code);
  return at;
}

bool Delete(std::string_view path) {
  // A device is no file: a host file of the same name stays untouched.
  if (DeviceOf(path)) return TraceFailed("delete", DeviceName(path), kAccessDenied);
  Resolved r;
  if (!Resolve(path, r, kFileNotFound)) return TraceFailed("delete", r.dos);
  uint16_t code = 0;
  if (r.name.empty() || !r.entry)
    code = r.name.empty() ? kPathNotFound : kFileNotFound;
  else if (r.entry->isDir || (AttributesOf(*r.entry, r.dos) & kReadOnly))
    code = kAccessDenied;
  else
    code = DriveOf(r.drive)->Delete(*r.entry);
  if (code) return TraceFailed("delete", r.dos, code);
  S().extraAttributes.erase(r.dos);
  trace::Dos("delete", r.dos, true, 0);
  return true;
}

bool GetFileTime(int handle, uint16_t& time, uint16_t& date) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->kind != Kind::kFile || f->stamp) {
    Now(time, date);
    return true;
  }
  if (uint16_t code = f->file->GetTime(time, date)) return Fail(code);
  return true;
}

bool SetFileTime(int handle, uint16_t time, uint16_t date) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->kind != Kind::kFile) return true;
  if (uint16_t code = f->file->SetTime(time, date)) return TraceFailed("setdate", f->dosPath, code);
  f->stamp = false;
  trace::Dos("setdate", f->dosPath, true, 0);
  return true;
}

bool GetDeviceInfo(int handle, uint16_t& info) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->kind == Kind::kFile)
    info = static_cast<uint16_t>((f->drive & 0x3F) | (f->written ? 0 : 0x40));
  else
    info = f->deviceInfo;
  return true;
}

bool SetDeviceInfo(int handle, uint16_t info) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  // Only the low byte is set; DOS 3 and later ignore the high one.
  if (f->kind == Kind::kFile) return Fail(kInvalidFunction);
  f->deviceInfo = static_cast<uint16_t>((f->deviceInfo & ~kRawBit) | (info & kRawBit));
  return true;
}

bool GetOutputStatus(int handle, uint8_t& status) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  status = f->kind != Kind::kPrinter || printer::Ready() ? 0xFF : 0x00;
  return true;
}

}  // namespace pc::dos
