// SPDX-License-Identifier: GPL-2.0-or-later
// DOS services: the program's path, drives, files, directory search, the
// extended error, devices (LPT1), the date and the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::dos {

// Extended error codes (function 59h).
enum Error : uint16_t {
  kNoError = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kFileExists = 80,
  kCannotMake = 82,
};

enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
  kDevice = 0x40,  // found by a search for a device name
};

enum class Access { kRead = 0, kWrite = 1, kReadWrite = 2 };

std::string ProgramPath();             // the running program's full DOS path, e.g. C:\ZECHOMAT.EXE
uint16_t ExtendedError();              // the code of the last failing call
void SetExtendedError(uint16_t code);  // for the runtime's own failures

// Files by handle. "LPT1" (also "PRN", with or without a colon) opens the
// printer. Each failing call sets the extended error and returns -1 / false.
int Open(std::string_view path, Access access);             // 3Dh
int Create(std::string_view path, uint8_t attributes = 0);  // 3Ch: replaces an existing file
int Read(int handle, void* buffer, int count);              // 3Fh: bytes read (0 at the end)
int Write(int handle, const void* buffer, int count);       // 40h: bytes written
bool Close(int handle);                                     // 3Eh
long Seek(int handle, long offset, int origin);  // 42h: 0 start, 1 current, 2 end; new position
bool Delete(std::string_view path);              // 41h
bool GetFileTime(int handle, uint16_t& time, uint16_t& date);  // 5700h
bool SetFileTime(int handle, uint16_t time, uint16_t date);    // 5701h

// Devices (44h): device information word (bit 7 device, bit 5 raw) and output status (FFh ready).
bool GetDeviceInfo(int handle, uint16_t& info);
bool SetDeviceInfo(int handle, uint16_t info);
bool GetOutputStatus(int handle, uint8_t& status);

// Directory search into the disk transfer area.
struct FindData {
  uint8_t attribute = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  std::string name;  // 8.3, upper case
  int search = -1;   // the PC's own search state
};
void SetDta(FindData* dta);  // 1Ah
// 4Eh: normal files plus the kinds in the attribute mask.
bool FindFirst(std::string_view pattern, uint16_t attributes);
bool FindNext();  // 4Fh

bool MakeDir(std::string_view path);    // 39h
bool ChangeDir(std::string_view path);  // 3Bh
void SelectDrive(uint8_t drive);        // 0Eh: 0 = A
uint8_t CurrentDrive();                 // 19h
std::string CurrentDir(uint8_t drive);  // 47h: without drive and leading backslash

struct Date {
  int year, month, day, dayOfWeek;
};
Date GetDate();  // 2Ah
struct Time {
  int hour, minute, second, hundredths;
};
Time GetTime();  // 2Ch

// The heap: blocks come out of the free memory that MemAvail reports.
void* GetMem(std::size_t size);  // nullptr when not enough is free
void FreeMem(void* block, std::size_t size);
long MemAvail();

// Text and record files on top of the handles, as the programs' runtime had
// them. A file belongs to the machine it was opened on: after a power-on it
// is closed (the old machine closed it), and its handle never reaches the new
// machine's files.
class TextFile {
 public:
  ~TextFile();
  bool OpenRead(std::string_view path);
  bool OpenWrite(std::string_view path);   // creates or replaces
  bool OpenDevice(std::string_view name);  // e.g. "LPT1", for writing
  // CR LF or LF ends a line, Ctrl-Z or the end of the file ends the text.
  // ReadLine keeps the first `keep` characters of the line and skips the
  // rest; ReadPart reads the line on in parts of at most `most` characters
  // and tells when its end has been reached. Both read in bounded memory, and
  // end the text with kInsufficientMemory when the host has no room.
  bool ReadLine(std::string& line, std::size_t keep = std::string::npos);
  bool ReadPart(std::string& part, std::size_t most, bool& lineEnded);
  bool Eof();
  bool Write(std::string_view text);  // false when the device or disk reports an error
  bool WriteLn(std::string_view text = {});
  bool Close();
  int Handle() const { return IsOpen() ? handle_ : -1; }
  bool IsOpen() const;

 private:
  int handle_ = -1;
  uint64_t machine_ = 0;  // the machine's serial
  std::string buffer_;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool Start(int handle, bool forReading);
  bool Fill();
  bool Have(std::size_t n);
  bool AtLineEnd();
  std::size_t PlainRun(std::size_t most) const;
  void TakeLineEnd();
  bool ReadChars(std::string& text, std::size_t most);
};

class RecordFile {
 public:
  ~RecordFile();
  bool Reset(std::string_view path, int recordSize);    // opens for reading
  bool Rewrite(std::string_view path, int recordSize);  // creates or replaces
  bool ReadRecord(void* record);  // false when a whole record could not be read
  bool WriteRecord(const void* record);
  bool Eof();
  bool Close();
  int Handle() const { return IsOpen() ? handle_ : -1; }

 private:
  int handle_ = -1;
  uint64_t machine_ = 0;
  int size_ = 0;
  bool IsOpen() const;
};

}  // namespace pc::dos
