// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/folder_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "platform/cp437.h"

namespace host {
namespace {

using namespace pc::dos;

constexpr uint16_t kSeekError = 25;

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

// The DOS name of a host name, or nullopt when the host name is no valid
// 8.3 name (then DOS cannot see it).
std::optional<std::string> DosNameOfHost(const std::string& host) {
  // Twelve characters of at most three UTF-8 bytes each; most host names of a
  // large folder are plain ASCII, which CP437 shows as itself.
  if (host.size() > 36) return std::nullopt;
  bool plain =
      std::all_of(host.begin(), host.end(), [](unsigned char c) { return c >= 0x20 && c < 0x7F; });
  std::string cp = plain ? host : pc::Cp437FromUtf8(host);
  if (!plain && pc::Utf8FromCp437(cp) != host) return std::nullopt;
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

bool Inside(const std::string& path, const std::string& root) {
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          (root.back() == '/' || path[root.size()] == '/'));
}

std::string Canonical(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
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

std::string IdentityOf(const struct stat& st) {
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// What DOS sees of a status.
void Describe(const struct stat& st, DriveEntry& e) {
  e.isDir = S_ISDIR(st.st_mode);
  e.readOnly = !(st.st_mode & S_IWUSR);
  e.size = e.isDir ? 0 : static_cast<uint32_t>(st.st_size);
  PackTime(st.st_mtime, e.time, e.date);
  e.complete = true;
}

// A file that replaces `target` when it is closed: its bytes are written to
// a file of its own in the target's folder, unnamed where the host's file
// system allows (O_TMPFILE), else under a temporary name. The old file stays
// whole until the new one is complete, so a process killed in the middle of
// a write leaves the old file and at most a stray temporary, which the next
// run that looks into the folder removes.
struct Replacement {
  std::string target;    // host path the file gets at close
  std::string folder;    // the target's folder
  std::string temp;      // the temporary name; empty while the file has none
  std::string identity;  // of the file it replaces, empty for a new one
};

// Temporary names are never valid 8.3 names, so DOS never sees them.
constexpr char kTempPrefix[] = ".~retropc-";

constexpr std::size_t kTempDigits = 16;

// Only the exact form TempName makes: a user's ".~retropc-notes.txt" is a
// file like any other.
bool IsTempName(const std::string& host) {
  constexpr std::size_t prefix = sizeof kTempPrefix - 1;
  return host.size() == prefix + kTempDigits && host.compare(0, prefix, kTempPrefix) == 0 &&
         std::all_of(host.begin() + prefix, host.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string TempName(const std::string& folder) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(getpid())};
  char suffix[kTempDigits + 1];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return folder + "/" + kTempPrefix + suffix;
}

// A stray temporary is one no running process holds: its writer keeps it
// locked from its birth to its close, and the lock goes with the process.
void RemoveIfStray(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0)
    unlink(path.c_str());
  ::close(fd);
}

// A killed run's temporaries in `folder`.
void SweepStrays(const std::string& folder) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  std::vector<std::string> strays;
  while (dirent* e = readdir(d))
    if (IsTempName(e->d_name)) strays.push_back(folder + "/" + e->d_name);
  closedir(d);
  for (const std::string& path : strays) RemoveIfStray(path);
}

// Whether unnamed files can be given a name without privileges.
bool CanLinkUnnamed() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Opens the file that is to replace `r.target`, locked, with `mode`; -1 when
// the folder takes no new file.
int OpenReplacement(Replacement& r, mode_t mode) {
  int fd = -1;
  if (CanLinkUnnamed()) {
    fd = ::open(r.folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, mode);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
  }
  // No unnamed files here: a temporary name from the start.
  for (int tries = 0; tries < 100 && fd < 0; ++tries) {
    r.temp = TempName(r.folder);
    fd = ::open(r.temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    r.temp.clear();
    return -1;
  }
  if (flock(fd, LOCK_EX) != 0) {
    int e = errno;
    ::close(fd);
    if (!r.temp.empty()) unlink(r.temp.c_str());
    r.temp.clear();
    errno = e;
    return -1;
  }
  return fd;
}

// Gives the unnamed file `fd` the name `path`; false when that name is taken.
bool LinkUnnamed(int fd, const std::string& path) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void DropTemp(Replacement& r) {
  if (!r.temp.empty()) unlink(r.temp.c_str());
  r.temp.clear();
}

// The folder's entries on the disk, so that a name given survives a power
// cut: the close reports success only then.
uint16_t SyncFolder(const std::string& folder) {
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return FromErrno(errno, kWriteFault);
  int e = fsync(dir) == 0 ? 0 : errno;
  ::close(dir);
  return e == 0 || e == EINVAL || e == EROFS ? uint16_t{kNoError} : FromErrno(e, kWriteFault);
}

// Puts the finished file in place of the old one, or under its new name;
// an error code when it cannot, and then the old file stays as it was. A
// file whose writes fell short (a full disk) is no replacement: it goes.
uint16_t Commit(int fd, Replacement& r, bool cutShort) {
  if (cutShort) {
    DropTemp(r);
    return kWriteFault;
  }
  // On the disk before the name: a machine losing power keeps the old file too.
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    int e = errno;
    DropTemp(r);
    return FromErrno(e, kWriteFault);
  }
  if (r.identity.empty()) {
    // A new name: never over something that appeared under it meanwhile.
    bool linked =
        r.temp.empty() ? LinkUnnamed(fd, r.target) : ::link(r.temp.c_str(), r.target.c_str()) == 0;
    int e = errno;
    if (!linked && e != EEXIST && !r.temp.empty()) {
      // A file system without hard links: the name is checked, then taken.
      struct stat st {};
      if (lstat(r.target.c_str(), &st) == 0) {
        e = EEXIST;
      } else if (::rename(r.temp.c_str(), r.target.c_str()) == 0) {
        r.temp.clear();
        return SyncFolder(r.folder);
      } else {
        e = errno;
      }
    }
    DropTemp(r);
    if (linked) return SyncFolder(r.folder);
    return e == EEXIST ? uint16_t{kAccessDenied} : FromErrno(e, kWriteFault);
  }
  // Rename replaces a file; linking does not, so an unnamed file gets a
  // temporary name first.
  for (int tries = 0; r.temp.empty() && tries < 100; ++tries) {
    std::string temp = TempName(r.folder);
    if (LinkUnnamed(fd, temp))
      r.temp = temp;
    else if (errno != EEXIST)
      return FromErrno(errno, kWriteFault);
  }
  if (r.temp.empty()) return kWriteFault;
  if (::rename(r.temp.c_str(), r.target.c_str()) != 0) {
    int e = errno;
    DropTemp(r);
    return FromErrno(e, kWriteFault);
  }
  r.temp.clear();
  return SyncFolder(r.folder);
}

// Whom a file tells at its close that it was written: the drive's listener
// (none: nobody asked) and the file's host path.
struct Teller {
  FileChanges changes;
  std::string path;
};

class FolderFile : public DriveFile {
 public:
  // `writing`: opened or created for writing, so changed when it is closed.
  FolderFile(int fd, Teller teller, bool writing)
      : fd_(fd), teller_(std::move(teller)), changed_(writing) {}
  FolderFile(int fd, Replacement replacement, Teller teller)
      : fd_(fd),
        replacement_(std::make_unique<Replacement>(std::move(replacement))),
        teller_(std::move(teller)),
        changed_(true) {}
  // A file never closed (the machine goes without closing it) replaces
  // nothing: only a close completes it.
  ~FolderFile() override {
    if (fd_ >= 0) ::close(fd_);
    if (replacement_) DropTemp(*replacement_);
  }

  uint16_t Read(void* buffer, int count, int& done) override {
    auto* out = static_cast<char*>(buffer);
    done = 0;
    while (done < count) {
      ssize_t n = ::read(fd_, out + done, static_cast<std::size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return FromErrno(errno, kReadFault);
      }
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    return kNoError;
  }

  uint16_t Write(const void* buffer, int count, int& done) override {
    const auto* in = static_cast<const char*>(buffer);
    done = 0;
    while (done < count) {
      ssize_t n = ::write(fd_, in + done, static_cast<std::size_t>(count - done));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;  // a full disk
        cutShort_ = true;
        return FromErrno(errno, kWriteFault);
      }
      if (n == 0) break;
      done += static_cast<int>(n);
    }
    if (done < count) cutShort_ = true;
    return kNoError;
  }

  uint16_t Seek(long offset, int origin, long& at) override {
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    off_t to = lseek(fd_, offset, whence);
    if (to < 0) return kSeekError;
    at = static_cast<long>(to);
    return kNoError;
  }

  uint16_t Truncate() override {
    off_t at = lseek(fd_, 0, SEEK_CUR);
    if (at < 0 || ftruncate(fd_, at) != 0) return FromErrno(errno, kWriteFault);
    return kNoError;
  }

  uint16_t GetTime(uint16_t& time, uint16_t& date) override {
    struct stat st {};
    if (fstat(fd_, &st) != 0) return FromErrno(errno);
    PackTime(st.st_mtime, time, date);
    return kNoError;
  }

  uint16_t SetTime(uint16_t time, uint16_t date) override {
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = UnpackTime(time, date);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    if (futimens(fd_, times) != 0) return FromErrno(errno);
    changed_ = true;
    return kNoError;
  }

  uint16_t Close() override {
    int fd = fd_;
    fd_ = -1;
    uint16_t code = replacement_ ? Commit(fd, *replacement_, cutShort_) : uint16_t{kNoError};
    // The lock goes with the descriptor, after the rename.
    if (::close(fd) != 0 && code == kNoError) code = FromErrno(errno, kWriteFault);
    if (changed_ && teller_.changes) teller_.changes(FileChange::kWritten, teller_.path);
    return code;
  }

  // A replacement is, to DOS, the file it replaces, as if it were emptied.
  std::string Identity() override {
    if (replacement_ && !replacement_->identity.empty()) return replacement_->identity;
    struct stat st {};
    return fstat(fd_, &st) == 0 ? IdentityOf(st) : std::string();
  }

 private:
  int fd_;
  std::unique_ptr<Replacement> replacement_;
  Teller teller_;
  bool changed_;
  bool cutShort_ = false;  // a write fell short or failed: the file is not whole
};

class FolderDrive : public Drive {
 public:
  FolderDrive(std::string root, FileWrites writes, FileChanges changes)
      : root_(std::move(root)), writes_(writes), changes_(std::move(changes)) {}

  bool Root(DriveEntry& root) override {
    struct stat st {};
    if (stat(root_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    root = DriveEntry();
    root.where = root_;
    Describe(st, root);
    return true;
  }

  // Only links and entries of a type the listing does not tell have their
  // status read here: a directory of thousands of files costs one pass over
  // its names. When two host names give one DOS name, the first in byte
  // order is seen.
  uint16_t List(const DriveEntry& dir, const std::function<bool(const std::string&)>& wanted,
                std::vector<DriveEntry>& entries) override {
    DIR* d = opendir(dir.where.c_str());
    if (!d) return FromErrno(errno);
    struct Name {
      std::string dos, host;
      unsigned char type;
    };
    std::vector<Name> names;
    std::vector<std::string> strays;
    while (dirent* e = readdir(d)) {
      std::string host = e->d_name;
      if (host == "." || host == "..") continue;
      if (IsTempName(host)) {
        strays.push_back(dir.where + "/" + host);
        continue;
      }
      auto dosName = DosNameOfHost(host);
      if (!dosName || (wanted && !wanted(*dosName))) continue;
      names.push_back({std::move(*dosName), std::move(host), e->d_type});
    }
    closedir(d);
    for (const std::string& path : strays) RemoveIfStray(path);
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
      return a.dos != b.dos ? a.dos < b.dos : a.host < b.host;
    });
    entries.reserve(names.size());
    for (Name& name : names) {
      if (!entries.empty() && entries.back().name == name.dos) continue;
      DriveEntry entry;
      entry.where = dir.where + "/" + name.host;
      if (name.type == DT_REG || name.type == DT_DIR) {
        entry.isDir = name.type == DT_DIR;
      } else if (name.type == DT_LNK || name.type == DT_UNKNOWN) {
        if (!Complete(entry)) continue;
      } else {
        continue;  // a device node, pipe or socket
      }
      entry.name = std::move(name.dos);
      entries.push_back(std::move(entry));
    }
    return kNoError;
  }

  // False when the entry is gone, is neither a file nor a directory, or is
  // a symbolic link that leads out of the drive.
  bool Complete(DriveEntry& entry) override {
    if (entry.complete) return true;
    struct stat st {};
    if (!Status(entry.where, st)) return false;
    Describe(st, entry);
    return true;
  }

  uint16_t Open(const DriveEntry& file, Access access, std::unique_ptr<DriveFile>& out) override {
    int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
    int fd = ::open(file.where.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    out = std::make_unique<FolderFile>(fd, Teller{changes_, file.where}, access != Access::kRead);
    return kNoError;
  }

  // The new file replaces the old one, or appears, only when it is closed
  // (Replacement). Where the folder takes no new file but the old one may be
  // written, it is emptied and written in place, as DOS itself would.
  uint16_t Create(const DriveEntry& dir, const std::string& name, const DriveEntry* existing,
                  bool readOnly, std::unique_ptr<DriveFile>& out) override {
    std::string host = existing ? existing->where : dir.where + "/" + pc::Utf8FromCp437(name);
    std::string ext = name.substr(std::min(name.size(), name.find('.')));
    bool program = ext == ".EXE" || ext == ".COM";
    // A new file's mode passes the umask when it is made; a replaced one
    // keeps its old mode, except that a replaced program becomes executable.
    mode_t mode = program ? 0777 : 0666;
    bool keepMode = false;
    Replacement r;
    r.target = host;
    struct stat old {};
    if (existing) {
      if (stat(host.c_str(), &old) != 0) return FromErrno(errno);
      if (!S_ISREG(old.st_mode)) return kAccessDenied;
      // A link (one that stays inside the drive) keeps leading to the file.
      std::string real = Canonical(host);
      if (!real.empty()) r.target = real;
      r.identity = IdentityOf(old);
      keepMode = !program;
    } else {
      // A name DOS cannot see must be new on the host: never over a link
      // that leads out of the drive, a device node or a pipe.
      struct stat st {};
      if (lstat(host.c_str(), &st) == 0) return kAccessDenied;
    }
    if (writes_ == FileWrites::kInPlace) {
      int fd = existing ? ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC)
                        : ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd < 0) return FromErrno(errno);
      if (readOnly) fchmod(fd, (existing ? old.st_mode : mode) & ~(S_IWUSR | S_IWGRP | S_IWOTH));
      out = std::make_unique<FolderFile>(fd, Teller{changes_, host}, true);
      return kNoError;
    }
    r.folder = r.target.substr(0, r.target.find_last_of('/'));
    if (r.folder.empty()) r.folder = "/";
    int fd = OpenReplacement(r, keepMode ? 0600 : mode);
    if (fd >= 0) {
      struct stat made {};
      mode_t now =
          keepMode ? old.st_mode & 07777 : (fstat(fd, &made) == 0 ? made.st_mode & 07777 : 0600);
      if (readOnly) now &= ~(S_IWUSR | S_IWGRP | S_IWOTH);
      if (keepMode || readOnly) fchmod(fd, now);
      std::string target = r.target;
      out = std::make_unique<FolderFile>(fd, std::move(r), Teller{changes_, target});
      return kNoError;
    }
    if (!existing) return FromErrno(errno);
    fd = ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return FromErrno(errno);
    if (program) {
      mode_t mask = umask(0);
      umask(mask);
      fchmod(fd, 0777 & ~mask);
    }
    if (readOnly) fchmod(fd, old.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
    out = std::make_unique<FolderFile>(fd, Teller{changes_, host}, true);
    return kNoError;
  }

  uint16_t Delete(const DriveEntry& file) override {
    if (unlink(file.where.c_str()) != 0) return FromErrno(errno);
    Tell(FileChange::kRemoved, file.where);
    return kNoError;
  }

  uint16_t MakeDir(const DriveEntry& dir, const std::string& name) override {
    std::string host = dir.where + "/" + pc::Utf8FromCp437(name);
    if (::mkdir(host.c_str(), 0777) != 0)
      return errno == EEXIST ? uint16_t{kAccessDenied} : FromErrno(errno);
    Tell(FileChange::kWritten, host);
    return kNoError;
  }

  std::string Identity(const DriveEntry& file) override {
    struct stat st {};
    return stat(file.where.c_str(), &st) == 0 ? IdentityOf(st) : std::string();
  }

  bool Holds(const std::string& hostPath, std::vector<std::string>& names) override {
    std::string base = hostPath.substr(hostPath.find_last_of('/') + 1);
    std::string program = Canonical(hostPath);
    if (program.empty()) {
      std::string dir = Canonical(hostPath.substr(0, hostPath.size() - base.size()));
      program = dir.empty() ? hostPath : dir + (dir.back() == '/' ? "" : "/") + base;
    }
    if (root_.empty() || !Inside(program, root_) || program == root_) return false;
    std::string rest = program.substr(root_.size() + (root_.back() == '/' ? 0 : 1));
    names.clear();
    for (std::size_t start = 0; start <= rest.size();) {
      std::size_t slash = rest.find('/', start);
      std::string part = rest.substr(start, slash == std::string::npos ? rest.npos : slash - start);
      auto name = DosNameOfHost(part);
      if (!name) return false;
      names.push_back(*name);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return true;
  }

 private:
  void Tell(FileChange change, const std::string& path) {
    if (changes_) changes_(change, path);
  }

  bool Status(const std::string& full, struct stat& st) {
    if (lstat(full.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      std::string target = Canonical(full);
      if (target.empty() || !Inside(target, root_) || stat(full.c_str(), &st) != 0) return false;
    }
    return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
  }

  std::string root_;
  FileWrites writes_;
  FileChanges changes_;
};

}  // namespace

std::shared_ptr<Drive> MakeFolderDrive(const std::string& folder, FileWrites writes,
                                       FileChanges changes) {
  std::string root = Canonical(folder);
  // What a killed run left in the root goes at once; a subfolder's strays
  // go when DOS first lists it.
  if (!root.empty()) SweepStrays(root);
  // A drive whose directory is missing stays a drive that is not ready.
  return std::make_shared<FolderDrive>(root.empty() ? folder : root, writes, std::move(changes));
}

}  // namespace host
