// DOS on host directories: drives, 8.3 names, handles, directory search and
// devices. Every DOS path is resolved component by component against the
// drive's host directory, so nothing outside it can ever be reached.
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_state.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/printer.h"
#include "platform/trace.h"

namespace pc::dos {
namespace {

constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kSeekError = 25;
// LPT1 as DOS reports it: a character device that is not at its end.
constexpr uint16_t kPrinterInfo = 0x80C0;
constexpr uint16_t kNulInfo = 0x80C4;
constexpr uint16_t kRawBit = 0x20;

State& S() { return CurrentMachine().dos; }

bool Fail(uint16_t code) {
  S().error = code;
  return false;
}

int FailInt(uint16_t code) {
  S().error = code;
  return -1;
}

uint16_t FromErrno(int e, uint16_t ioError = kAccessDenied) {
  switch (e) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOSPC:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EEXIST:
      return kFileExists;
    case EIO:
      return ioError;
    default:
      return kAccessDenied;
  }
}

// --- Names -----------------------------------------------------------------

// The code page's small accented letters with their capitals: ü é ä å ç æ ö ñ.
constexpr std::pair<unsigned char, unsigned char> kCapitals[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F},
    {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99}, {0xA4, 0xA5}};

unsigned char Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  for (auto [small, capital] : kCapitals)
    if (c == small) return capital;
  return c;
}

bool ForbiddenInName(unsigned char c) {
  return c < 0x20 || c == 0x7F ||
         std::string_view("\"*+,/:;<=>?[\\]|.").find(c) != std::string_view::npos;
}

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A DOS name as the kernel takes it: upper case, base cut to 8 and extension
// to 3 characters, trailing blanks of both dropped. nullopt: not a valid name.
std::optional<std::string> DosName(std::string_view name, bool wildcards = false) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return std::nullopt;
  base = TrimRight(base.substr(0, std::min<std::size_t>(base.size(), 8)));
  ext = TrimRight(ext.substr(0, std::min<std::size_t>(ext.size(), 3)));
  if (base.empty()) return std::nullopt;
  std::string out;
  auto add = [&](std::string_view part) {
    for (unsigned char c : part) {
      if (ForbiddenInName(c) && !(wildcards && (c == '*' || c == '?'))) return false;
      out.push_back(static_cast<char>(Upper(c)));
    }
    return true;
  };
  if (!add(base)) return std::nullopt;
  if (!ext.empty()) {
    out.push_back('.');
    if (!add(ext)) return std::nullopt;
  }
  return out;
}

// The DOS name of a host name, or nullopt when the host name is no valid
// 8.3 name (then DOS cannot see it).
std::optional<std::string> DosNameOfHost(const std::string& host) {
  // Twelve characters of at most three UTF-8 bytes each; most host names of a
  // large folder are plain ASCII, which CP437 shows as itself.
  if (host.size() > 36) return std::nullopt;
  bool plain =
      std::all_of(host.begin(), host.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
  std::string cp = plain ? host : Cp437FromUtf8(host);
  if (!plain && Utf8FromCp437(cp) != host) return std::nullopt;
  std::size_t dot = cp.find('.');
  std::size_t baseLen = dot == std::string::npos ? cp.size() : dot;
  std::size_t extLen = dot == std::string::npos ? 0 : cp.size() - dot - 1;
  if (baseLen > 8 || extLen > 3) return std::nullopt;
  if (dot != std::string::npos && extLen == 0) return std::nullopt;
  auto name = DosName(cp);
  // Trailing blanks would make two host names one DOS name.
  if (!name || name->size() != cp.size()) return std::nullopt;
  return name;
}

std::string HostNameOf(const std::string& dosName) { return Utf8FromCp437(dosName); }

// The name in directory-entry form: 8 + 3 characters padded with blanks.
std::string EntryForm(std::string_view name) {
  std::string out(11, ' ');
  if (name == "." || name == "..") {
    std::copy(name.begin(), name.end(), out.begin());
    return out;
  }
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto fill = [&](std::string_view part, std::size_t at, std::size_t len) {
    for (std::size_t i = 0, k = 0; i < part.size() && k < len; ++i, ++k) {
      if (part[i] == '*') {
        for (; k < len; ++k) out[at + k] = '?';
        return;
      }
      out[at + k] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

bool Matches(const std::string& pattern11, const std::string& name11) {
  for (int i = 0; i < 11; ++i)
    if (pattern11[i] != '?' && pattern11[i] != name11[i]) return false;
  return true;
}

// --- Host directories ----------------------------------------------------------

bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          (root.back() == '/' || path[root.size()] == '/'));
}

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The status of the host entry `full` as DOS sees it: false when it is gone,
// is neither a file nor a directory, or is a symbolic link that leads out of
// the drive.
bool ReadStatus(const std::string& full, const std::string& root, struct stat& st) {
  if (lstat(full.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    std::string target = Canonical(full);
    if (target.empty() || !Inside(target, root) || stat(full.c_str(), &st) != 0) return false;
  }
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// Reads the status of an entry listed without it; false when it has gone.
bool ReadStatus(Entry& e, const std::string& dir, const std::string& root) {
  if (e.statRead) return true;
  if (!ReadStatus(dir + "/" + e.hostName, root, e.st)) return false;
  e.statRead = true;
  e.isDir = S_ISDIR(e.st.st_mode);
  return true;
}

// The DOS-visible entries of a host directory whose DOS names are `wanted`
// (all when it is empty), in the order of their DOS names; symbolic links
// that lead out of the drive are left out. When two host names give one DOS
// name, the first in byte order is seen. Only links and entries of a type the
// listing does not tell have their status read here: a directory of
// thousands of files costs one pass over its names.
std::vector<Entry> ListDir(const std::string& dir, const std::string& root, int* error = nullptr,
                           const std::function<bool(const std::string&)>& wanted = {}) {
  std::vector<Entry> entries;
  DIR* d = opendir(dir.c_str());
  if (error) *error = d ? 0 : errno;
  if (!d) return entries;
  struct Name {
    std::string dos, host;
    unsigned char type;
  };
  std::vector<Name> names;
  while (dirent* e = readdir(d)) {
    std::string host = e->d_name;
    if (host == "." || host == "..") continue;
    auto dosName = DosNameOfHost(host);
    if (!dosName || (wanted && !wanted(*dosName))) continue;
    names.push_back({std::move(*dosName), std::move(host), e->d_type});
  }
  closedir(d);
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
    return a.dos != b.dos ? a.dos < b.dos : a.host < b.host;
  });
  entries.reserve(names.size());
  for (Name& name : names) {
    if (!entries.empty() && entries.back().dosName == name.dos) continue;
    Entry entry;
    if (name.type == DT_REG || name.type == DT_DIR) {
      entry.isDir = name.type == DT_DIR;
    } else if (name.type == DT_LNK || name.type == DT_UNKNOWN) {
      if (!ReadStatus(dir + "/" + name.host, root, entry.st)) continue;
      entry.statRead = true;
      entry.isDir = S_ISDIR(entry.st.st_mode);
    } else {
      continue;  // a device node, pipe or socket
    }
    entry.dosName = std::move(name.dos);
    entry.hostName = std::move(name.host);
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::optional<Entry> Lookup(const std::string& dir, const std::string& root,
                            const std::string& dosName) {
  auto same = [&](const std::string& name) { return name == dosName; };
  for (Entry& e : ListDir(dir, root, nullptr, same))
    if (ReadStatus(e, dir, root)) return std::move(e);
  return std::nullopt;
}

// --- Paths -------------------------------------------------------------------------

struct Resolved {
  int drive = 0;
  std::vector<std::string> dirs;  // DOS names of the directory holding `name`
  std::string name;               // last part; empty: the path is the directory itself
  std::string dirHost;            // host path of that directory
  std::optional<Entry> entry;     // the host entry of `name`, when it exists
  std::string dos;                // normalised, e.g. C:\SUB\FILE.TXT

  std::string HostPath() const {
    return name.empty() ? dirHost : dirHost + "/" + (entry ? entry->hostName : HostNameOf(name));
  }
};

std::string DosPathOf(int drive, const std::vector<std::string>& parts) {
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":";
  if (parts.empty()) return out + "\\";
  for (const std::string& p : parts) out += "\\" + p;
  return out;
}

std::string UpperPath(std::string_view path) {
  std::string out(path);
  for (char& c : out) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  return out;
}

bool DriveMapped(int drive) { return drive >= 0 && drive < 26 && !S().roots[drive].empty(); }

// Resolves `path`. `badName` is the error for an invalid last part;
// `wildcards` lets the last part be a search pattern.
bool Resolve(std::string_view path, Resolved& r, uint16_t badName, bool wildcards = false) {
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
  if (!DriveMapped(r.drive)) {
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
  struct stat st {};
  const std::string& root = s.roots[r.drive];
  if (stat(root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kNotReady);
  if (!parts.empty()) {
    r.name = parts.back();
    parts.pop_back();
  }
  r.dirs = parts;
  r.dirHost = root;
  for (const std::string& dir : parts) {
    auto e = Lookup(r.dirHost, root, dir);
    if (!e || !e->isDir) return Fail(kPathNotFound);
    r.dirHost += "/" + e->hostName;
  }
  if (!r.name.empty() && r.name.find_first_of("*?") == std::string::npos)
    r.entry = Lookup(r.dirHost, root, r.name);
  return true;
}

// --- Attributes and times ----------------------------------------------------------

uint8_t AttributesOf(const Entry& e, const std::string& hostPath) {
  uint8_t a = e.isDir ? kDirectory : kArchive;
  if (!(e.st.st_mode & S_IWUSR)) a |= kReadOnly;
  auto it = S().extraAttributes.find(hostPath);
  if (it != S().extraAttributes.end()) a |= it->second;
  return a;
}

void PackTime(time_t t, uint16_t& time, uint16_t& date) {
  tm local{};
  localtime_r(&t, &local);
  int year = std::clamp(local.tm_year + 1900, 1980, 2107);
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

time_t UnpackTime(uint16_t time, uint16_t date) {
  tm local{};
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 0x0F) - 1;
  local.tm_mday = date & 0x1F;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 0x3F;
  local.tm_sec = (time & 0x1F) * 2;
  local.tm_isdst = -1;
  return mktime(&local);
}

// --- Handles -------------------------------------------------------------------------

OpenFile* FileOf(int handle) {
  int slot = handle - kFirstHandle;
  if (slot < 0 || slot >= kMaxOpenFiles || !S().files[slot]) return nullptr;
  return &*S().files[slot];
}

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

// The failing call goes into the trace with its error: `code`, or without it
// the error already set (by Resolve).
// Whether a handle is open on the host file `st` names: replacing it then
// would destroy what is being read (e.g. a copy onto itself under another name).
bool OpenOnHost(const struct stat& st) {
  for (const auto& file : S().files) {
    struct stat other {};
    if (file && file->fd >= 0 && fstat(file->fd, &other) == 0 && other.st_dev == st.st_dev &&
        other.st_ino == st.st_ino)
      return true;
  }
  return false;
}

int TraceFail(const char* call, const std::string& dos, uint16_t code = kNoError) {
  if (code != kNoError) S().error = code;
  trace::Dos(call, dos, false, S().error);
  return -1;
}

bool TraceFailed(const char* call, const std::string& dos, uint16_t code = kNoError) {
  TraceFail(call, dos, code);
  return false;
}

// "LPT1", "PRN" and "NUL" name devices in any directory, with any extension.
std::optional<Kind> DeviceOf(std::string_view path) {
  std::size_t sep = path.find_last_of("\\/:");
  std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.empty() && sep != std::string_view::npos && path[sep] == ':' && sep > 1) {
    // "LPT1:" — the colon ends the device name.
    std::string_view before = path.substr(0, sep);
    std::size_t start = before.find_last_of("\\/:");
    name = start == std::string_view::npos ? before : before.substr(start + 1);
  }
  name = name.substr(0, name.find('.'));
  std::string upper = UpperPath(TrimRight(name));
  if (upper == "LPT1" || upper == "PRN") return Kind::kPrinter;
  if (upper == "NUL") return Kind::kNul;
  return std::nullopt;
}

std::string DeviceName(std::string_view path) {
  std::string upper = UpperPath(path);
  std::size_t sep = upper.find_last_of("\\/");
  if (sep != std::string::npos) upper = upper.substr(sep + 1);
  if (upper.size() > 2 && upper[1] == ':') upper = upper.substr(2);
  while (!upper.empty() && upper.back() == ':') upper.pop_back();
  return upper.substr(0, upper.find('.'));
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

// --- Clock ---------------------------------------------------------------------------

int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

int64_t SecondsSincePowerOn() {
  return S().startSecond + static_cast<int64_t>(CurrentHost().Millis() / 1000);
}

}  // namespace

// --- Machine -----------------------------------------------------------------------------

void Reset(const Settings& settings, const Attachments& attachments) {
  State& s = S();
  // A host file-size limit then acts as a full disk instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  CloseAll();
  s.roots = {};
  for (int i = 0; i < 26; ++i) {
    s.cwd[i].clear();
    if (settings.drives[i].empty()) continue;
    std::string root = Canonical(settings.drives[i]);
    // A drive whose directory is missing stays a drive that is not ready.
    s.roots[i] = root.empty() ? settings.drives[i] : root;
  }
  s.drive = 2;
  s.error = 0;
  s.defaultDta = FindData();
  s.dta = &s.defaultDta;
  s.searches.clear();
  s.extraAttributes.clear();
  s.heapFree = settings.heap;
  if (settings.year > 0) {
    s.startDay = DaysFromCivil(settings.year, settings.month, settings.day);
    s.startSecond = 0;
  } else if (attachments.year > 0) {
    s.startDay = DaysFromCivil(attachments.year, attachments.month, attachments.day);
    s.startSecond = attachments.second;
  } else {
    s.startDay = DaysFromCivil(1980, 1, 1);
    s.startSecond = 0;
  }
}

void CloseAll() {
  for (auto& f : S().files) {
    if (f && f->fd >= 0) ::close(f->fd);
    f.reset();
  }
}

std::string ProgramPath() {
  const State& s = S();
  const std::string& host = CurrentMachine().settings.programHostPath;
  std::string base = host.substr(host.find_last_of('/') + 1);
  std::string program = Canonical(host);
  if (program.empty()) {
    std::string dir = Canonical(host.substr(0, host.size() - base.size()));
    program = dir.empty() ? host : dir + (dir.back() == '/' ? "" : "/") + base;
  }
  std::vector<int> order = {2};
  for (int i = 0; i < 26; ++i)
    if (i != 2) order.push_back(i);
  for (int drive : order) {
    const std::string& root = s.roots[drive];
    if (root.empty() || !Inside(program, root) || program == root) continue;
    std::string rest = program.substr(root.size() + (root.back() == '/' ? 0 : 1));
    std::string out = std::string(1, static_cast<char>('A' + drive)) + ":";
    bool valid = true;
    for (std::size_t start = 0; start <= rest.size();) {
      std::size_t slash = rest.find('/', start);
      std::string part = rest.substr(start, slash == std::string::npos ? rest.npos : slash - start);
      auto name = DosNameOfHost(part);
      if (!name) {
        valid = false;
        break;
      }
      out += "\\" + *name;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (valid) return out;
  }
  auto name = DosName(Cp437FromUtf8(base));
  return "C:\\" + (name ? *name : std::string("PROGRAM.EXE"));
}

uint16_t ExtendedError() { return S().error; }
void SetExtendedError(uint16_t code) { S().error = code; }

// --- Files ---------------------------------------------------------------------------------

int Open(std::string_view path, Access access) {
  if (auto device = DeviceOf(path)) return OpenDevice(path, *device, "open");
  Resolved r;
  if (!Resolve(path, r, kFileNotFound)) return TraceFail("open", r.dos);
  if (r.name.empty() || (r.entry && r.entry->isDir)) return TraceFail("open", r.dos, kAccessDenied);
  if (!r.entry) return TraceFail("open", r.dos, kFileNotFound);
  std::string host = r.HostPath();
  if (access != Access::kRead && (AttributesOf(*r.entry, host) & kReadOnly))
    return TraceFail("open", r.dos, kAccessDenied);
  if (FreeSlot() < 0) return TraceFail("open", r.dos, kTooManyOpenFiles);
  int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  int fd = ::open(host.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return TraceFail("open", r.dos, FromErrno(errno));
  trace::Dos("open", r.dos, true, 0);
  return AddFile({.fd = fd, .drive = r.drive, .dosPath = r.dos, .hostPath = host});
}

int Create(std::string_view path, uint8_t attributes) {
  if (auto device = DeviceOf(path)) return OpenDevice(path, *device, "create");
  Resolved r;
  if (!Resolve(path, r, kPathNotFound)) return TraceFail("create", r.dos);
  if (r.name.empty() || (r.entry && r.entry->isDir))
    return TraceFail("create", r.dos, r.name.empty() ? kPathNotFound : kAccessDenied);
  std::string host = r.HostPath();
  if (r.entry && (AttributesOf(*r.entry, host) & kReadOnly))
    return TraceFail("create", r.dos, kAccessDenied);
  if (r.entry && OpenOnHost(r.entry->st)) return TraceFail("create", r.dos, kAccessDenied);
  if (FreeSlot() < 0) return TraceFail("create", r.dos, kTooManyOpenFiles);
  std::string ext = r.name.substr(std::min(r.name.size(), r.name.find('.')));
  mode_t mode = ext == ".EXE" || ext == ".COM" ? 0777 : 0666;
  // A name DOS cannot see must be new on the host: never through a link that
  // leads out of the drive, never onto a device node or pipe.
  int exclusive = r.entry ? 0 : O_EXCL;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | exclusive, mode);
  if (fd < 0)
    return TraceFail("create", r.dos, errno == EEXIST ? uint16_t{kAccessDenied} : FromErrno(errno));
  if (mode == 0777 && r.entry) {
    // A replaced program becomes executable too.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0777 & ~mask);
  }
  if (attributes & kReadOnly) {
    struct stat st {};
    if (fstat(fd, &st) == 0) fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  uint8_t extra = attributes & (kHidden | kSystem);
  if (extra)
    S().extraAttributes[host] = extra;
  else
    S().extraAttributes.erase(host);
  trace::Dos("create", r.dos, true, 0);
  return AddFile({.fd = fd, .drive = r.drive, .dosPath = r.dos, .hostPath = host, .written = true});
}

int Read(int handle, void* buffer, int count) {
  OpenFile* f = FileOf(handle);
  if (!f) return FailInt(kInvalidHandle);
  if (count <= 0 || f->kind != Kind::kFile) return 0;
  auto* out = static_cast<char*>(buffer);
  int total = 0;
  while (total < count) {
    ssize_t n = ::read(f->fd, out + total, static_cast<std::size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailInt(FromErrno(errno, kReadFault));
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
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
  f->written = true;
  if (count == 0) {
    // Writing nothing cuts the file at the current position.
    off_t at = lseek(f->fd, 0, SEEK_CUR);
    if (at < 0 || ftruncate(f->fd, at) != 0) return FailInt(FromErrno(errno, kWriteFault));
    return 0;
  }
  const auto* in = static_cast<const char*>(buffer);
  int total = 0;
  while (total < count) {
    ssize_t n = ::write(f->fd, in + total, static_cast<std::size_t>(count - total));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;  // a full disk
      return FailInt(FromErrno(errno, kWriteFault));
    }
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
}

bool Close(int handle) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  bool ok = f->fd < 0 || ::close(f->fd) == 0;
  uint16_t code = ok ? 0 : FromErrno(errno, kWriteFault);
  S().files[handle - kFirstHandle].reset();
  return ok || Fail(code);
}

long Seek(int handle, long offset, int origin) {
  OpenFile* f = FileOf(handle);
  if (!f) return FailInt(kInvalidHandle);
  if (f->kind != Kind::kFile) return 0;
  if (origin < 0 || origin > 2) return FailInt(kInvalidFunction);
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  off_t at = lseek(f->fd, offset, whence);
  if (at < 0) return FailInt(kSeekError);
  return static_cast<long>(at);
}

bool Delete(std::string_view path) {
  // A device is no file: a host file of the same name stays untouched.
  if (DeviceOf(path)) return TraceFailed("delete", DeviceName(path), kAccessDenied);
  Resolved r;
  if (!Resolve(path, r, kFileNotFound)) return TraceFailed("delete", r.dos);
  uint16_t code = 0;
  if (r.name.empty() || !r.entry)
    code = r.name.empty() ? kPathNotFound : kFileNotFound;
  else if (r.entry->isDir || (AttributesOf(*r.entry, r.HostPath()) & kReadOnly))
    code = kAccessDenied;
  else if (unlink(r.HostPath().c_str()) != 0)
    code = FromErrno(errno);
  if (code) return TraceFailed("delete", r.dos, code);
  S().extraAttributes.erase(r.HostPath());
  trace::Dos("delete", r.dos, true, 0);
  return true;
}

bool GetFileTime(int handle, uint16_t& time, uint16_t& date) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  time_t t = std::time(nullptr);
  struct stat st {};
  if (f->kind == Kind::kFile) {
    if (fstat(f->fd, &st) != 0) return Fail(FromErrno(errno));
    t = st.st_mtime;
  }
  PackTime(t, time, date);
  return true;
}

bool SetFileTime(int handle, uint16_t time, uint16_t date) {
  OpenFile* f = FileOf(handle);
  if (!f) return Fail(kInvalidHandle);
  if (f->kind != Kind::kFile) return true;
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = UnpackTime(time, date);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  if (futimens(f->fd, times) != 0) return TraceFailed("setdate", f->dosPath, FromErrno(errno));
  trace::Dos("setdate", f->dosPath, true, 0);
  return true;
}

// --- Devices -------------------------------------------------------------------------------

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

// --- Directory search ----------------------------------------------------------------------

void SetDta(FindData* dta) { S().dta = dta ? dta : &S().defaultDta; }

namespace {

// The search's next match, with the size, time and read-only bit of an entry
// read from the host only now; entries gone since the listing are passed over.
bool NextFound(Search& search, FindData& found) {
  for (; search.next < search.dots.size() + search.entries.size(); ++search.next) {
    if (search.next < search.dots.size()) {
      found = search.dots[search.next++];
      return true;
    }
    Entry& e = search.entries[search.next - search.dots.size()];
    if (!ReadStatus(e, search.dirHost, search.root)) continue;
    found = FindData();
    found.name = e.dosName;
    found.attribute = AttributesOf(e, search.dirHost + "/" + e.hostName);
    found.size = e.isDir ? 0 : static_cast<uint32_t>(e.st.st_size);
    PackTime(e.st.st_mtime, found.time, found.date);
    ++search.next;
    return true;
  }
  return false;
}

}  // namespace

bool FindFirst(std::string_view pattern, uint16_t attributes) {
  State& s = S();
  FindData& dta = *s.dta;
  if (dta.search >= 0) s.searches.erase(dta.search);
  dta.search = -1;
  Resolved r;
  if (!Resolve(pattern, r, kFileNotFound, true)) return TraceFailed("find", r.dos);
  if (r.name.empty()) return TraceFailed("find", r.dos, kNoMoreFiles);
  Search search;
  if (DeviceOf(pattern) && r.name.find_first_of("*?") == std::string::npos) {
    // As in DOS, a device is found in every directory, whatever the host holds.
    FindData d;
    d.name = DeviceName(pattern);
    d.attribute = kDevice;
    PackTime(std::time(nullptr), d.time, d.date);
    search.dots.push_back(std::move(d));  // served before any host entry, as the dots are
  } else if ((attributes & 0xFF) != kVolumeLabel) {  // a volume label: our drives have none
    std::string want = EntryForm(r.name);
    auto accept = [&](uint8_t attr) {
      return (attr & (kHidden | kSystem | kDirectory) & ~attributes) == 0;
    };
    if (!r.dirs.empty() && accept(kDirectory)) {
      struct stat st {};
      stat(r.dirHost.c_str(), &st);
      for (const char* name : {".", ".."}) {
        if (!Matches(want, EntryForm(name))) continue;
        FindData d;
        d.name = name;
        d.attribute = kDirectory;
        PackTime(st.st_mtime, d.time, d.date);
        search.dots.push_back(std::move(d));
      }
    }
    search.dirHost = r.dirHost;
    search.root = s.roots[r.drive];
    auto matching = [&](const std::string& name) { return Matches(want, EntryForm(name)); };
    int listError = 0;
    search.entries = ListDir(r.dirHost, search.root, &listError, matching);
    if (listError) return TraceFailed("find", r.dos, FromErrno(listError));
    // Acceptance needs no status: read-only is the one bit that comes from it.
    std::erase_if(search.entries, [&](const Entry& e) {
      return !accept(AttributesOf(e, r.dirHost + "/" + e.hostName));
    });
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

// --- Directories and drives ----------------------------------------------------------------

bool MakeDir(std::string_view path) {
  Resolved r;
  if (!Resolve(path, r, kPathNotFound)) return TraceFailed("mkdir", r.dos);
  uint16_t code = 0;
  if (r.name.empty() || r.entry)
    code = kAccessDenied;
  else if (::mkdir(r.HostPath().c_str(), 0777) != 0)
    code = errno == EEXIST ? uint16_t{kAccessDenied} : FromErrno(errno);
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
  if (DriveMapped(drive)) S().drive = drive;
}

uint8_t CurrentDrive() { return static_cast<uint8_t>(S().drive); }

std::string CurrentDir(uint8_t drive) {
  if (!DriveMapped(drive)) return "";
  std::string out;
  for (const std::string& p : S().cwd[drive]) out += (out.empty() ? "" : "\\") + p;
  return out;
}

// --- Date, time and heap -------------------------------------------------------------------

Date GetDate() {
  int64_t days = S().startDay + SecondsSincePowerOn() / 86400;
  Date d{};
  CivilFromDays(days, d.year, d.month, d.day);
  d.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  return d;
}

Time GetTime() {
  int64_t second = SecondsSincePowerOn() % 86400;
  Time t{};
  t.hour = static_cast<int>(second / 3600);
  t.minute = static_cast<int>(second / 60 % 60);
  t.second = static_cast<int>(second % 60);
  t.hundredths = static_cast<int>(CurrentHost().Millis() % 1000 / 10);
  return t;
}

namespace {
long HeapCost(std::size_t size) { return static_cast<long>((size + 7) & ~std::size_t{7}); }
}  // namespace

void* GetMem(std::size_t size) {
  if (S().heapFree < 0 || size > static_cast<std::size_t>(S().heapFree)) return nullptr;
  long cost = HeapCost(size);
  if (cost > S().heapFree) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  S().heapFree -= cost;
  return block;
}

void FreeMem(void* block, std::size_t size) {
  if (!block) return;
  std::free(block);
  S().heapFree += HeapCost(size);
}

long MemAvail() { return S().heapFree; }

}  // namespace pc::dos
