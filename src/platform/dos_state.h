// SPDX-License-Identifier: GPL-2.0-or-later
// DOS's drives, open files and searches, as the machine holds them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/drive.h"

namespace pc {
struct Config;
struct Attachments;
}  // namespace pc

namespace pc::dos {

inline constexpr int kFirstHandle = 5;
inline constexpr int kMaxOpenFiles = 15;

enum class Kind { kFile, kPrinter, kNul };

struct OpenFile {
  Kind kind = Kind::kFile;
  std::unique_ptr<DriveFile> file;  // for kFile
  int drive = 0;
  std::string dosPath;
  bool written = false;
  bool stamp = false;  // written since opened or dated: takes the PC's time at close
  uint16_t deviceInfo = 0;
};

// A search's matches: "." and ".." first, then the directory's entries,
// whose sizes and times are read when the search reaches them.
struct Search {
  std::vector<FindData> dots;
  std::vector<DriveEntry> entries;
  std::size_t next = 0;  // over dots, then entries
  int drive = 0;
  std::string dirDos;  // the directory's DOS path, e.g. C:\SUB
};

// The heap's blocks in use, in a list through a header before each block.
// They are the machine's memory: whatever the program has not given back
// goes with the machine.
class HeapBlocks {
 public:
  HeapBlocks() = default;
  HeapBlocks(const HeapBlocks&) = delete;
  HeapBlocks& operator=(const HeapBlocks&) = delete;
  ~HeapBlocks();
  void* Take(std::size_t size);  // nullptr when the host has no room
  bool Give(void* block);        // false: not one of these blocks

  struct alignas(std::max_align_t) Header {
    Header* prev;
    Header* next;
    const HeapBlocks* owner;
  };

 private:
  Header* first_ = nullptr;
};

struct State {
  std::array<std::shared_ptr<Drive>, 26> drives;  // nullptr: no such drive
  std::array<std::vector<std::string>, 26> cwd;
  int drive = 2;
  std::array<std::optional<OpenFile>, kMaxOpenFiles> files;
  uint16_t error = 0;
  FindData defaultDta;
  FindData* dta = &defaultDta;
  std::map<int, Search> searches;
  int nextSearch = 0;
  std::map<std::string, uint8_t> extraAttributes;  // hidden/system bits by DOS path
  long heapFree = 0;
  HeapBlocks heapBlocks;
  int64_t startDay = 0;  // days since 1970-01-01 at power-on
  int64_t startSecond = 0;
};

// Power-on: the drives, the heap and the clock from `config` and the host.
void Reset(const Config& config, const Attachments& attachments);
// Power-off: every open file is closed.
void CloseAll();
// Which power-on built the machine that is on: a text or record file opened
// on another one is not open here. 0 when none is on (and none is powered on).
uint64_t MachineOn();
// The program's end (it ended or the PC was switched off under it): every
// file still open is closed as Close closes it, dated when written.
void CloseAllAtEnd();

}  // namespace pc::dos
