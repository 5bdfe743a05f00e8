// DOS's drives, open files and searches, as the machine holds them.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace pc {
struct Settings;
struct Attachments;
}

namespace pc::dos {

inline constexpr int kFirstHandle = 5;
inline constexpr int kMaxOpenFiles = 15;

enum class Kind { kFile, kPrinter, kNul };

struct OpenFile {
  Kind kind = Kind::kFile;
  int fd = -1;
  int drive = 0;
  std::string dosPath;
  std::string hostPath;
  bool written = false;
  uint16_t deviceInfo = 0;
};

struct Entry {
  std::string dosName;   // CP437, upper case
  std::string hostName;  // as on the host
  bool isDir = false;
  bool statRead = false;  // st is read; else the listing's entry type gave isDir
  struct stat st {};
};

// A search's matches: "." and ".." first, then the directory's entries,
// whose status is read when the search reaches them.
struct Search {
  std::vector<FindData> dots;
  std::vector<Entry> entries;
  std::size_t next = 0;  // over dots, then entries
  std::string dirHost, root;
};

struct State {
  std::array<std::string, 26> roots;  // canonical host directories; empty: no drive
  std::array<std::vector<std::string>, 26> cwd;
  int drive = 2;
  std::array<std::optional<OpenFile>, kMaxOpenFiles> files;
  uint16_t error = 0;
  FindData defaultDta;
  FindData* dta = &defaultDta;
  std::map<int, Search> searches;
  int nextSearch = 0;
  std::map<std::string, uint8_t> extraAttributes;  // hidden/system bits by host path
  long heapFree = 0;
  int64_t startDay = 0;  // days since 1970-01-01 at power-on
  int64_t startSecond = 0;
};

// Power-on: the drives, the heap and the clock from `settings` and the host.
void Reset(const Settings& settings, const Attachments& attachments);
// Power-off: every open file is closed.
void CloseAll();

}  // namespace pc::dos
