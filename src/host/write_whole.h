// SPDX-License-Identifier: GPL-2.0-or-later
// Files written whole or not at all, for the hosts (shots, dumps, the state at
// the end of a run) and the build's tools (the distribution's files): the
// bytes go to a file of their own beside the target, unnamed while they are
// written where the host's file system allows, which is then renamed into
// place, so a failed write (a full disk, a missing folder) leaves no half
// file that a reader or the next build would take as complete, an older file
// stays as it was, and two writers of one path never write into each other's
// temporary file. Only a regular file (or a new name) is replaced: a symbolic
// link leads to the file it names, and a device, FIFO or socket is written in
// place, never truncated or renamed over (RETROPC_SCREEN=/dev/stdout prints
// the screen to the process's output; /dev/null stays the system's). A temporary name a killed
// writer left (NAME.tmp.PID.N) goes with the next write of that name.
// Header-only, so that the tools need no host library; plain POSIX calls, so
// that the web page links no streams.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace host {
namespace write_whole {

inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The descriptor a path of /proc/self/fd or /dev/fd names, else -1.
inline int DescriptorNamed(const std::string& path) {
  for (const char* folder : {"/proc/self/fd/", "/dev/fd/"}) {
    const std::string prefix = folder;
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) continue;
    char* end = nullptr;
    long fd = std::strtol(path.c_str() + prefix.size(), &end, 10);
    if (*end == '\0' && fd >= 0 && fd < 1 << 20) return static_cast<int>(fd);
  }
  return -1;
}

// Where a chain of symbolic links at `path` ends (which need not exist yet),
// or the process's own descriptor on the way (/dev/stdout leads to
// /proc/self/fd/1): then `fd` is that descriptor.
struct Destination {
  std::string path;
  int fd = -1;
};
inline Destination Resolve(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    if (int fd = DescriptorNamed(path); fd >= 0) return {path, fd};
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char buffer[4096];
    ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) break;
    std::string to(buffer, static_cast<size_t>(n));
    size_t slash = path.find_last_of('/');
    path = to[0] == '/' || slash == std::string::npos ? to : path.substr(0, slash + 1) + to;
  }
  return {path, -1};
}

// A device, FIFO or socket: written as it is, without truncating it. A FIFO
// nobody reads fails at once (ENXIO) instead of waiting for a reader.
inline bool WriteInPlace(const std::string& path, std::string_view bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  bool written = WriteAll(fd, bytes);
  int e = errno;
  written = close(fd) == 0 && written;
  if (!written) errno = e;
  return written;
}

// Removes the temporaries `name.tmp.PID.N` in `folder` whose writer is gone:
// a writer killed between naming its file and renaming it.
inline void SweepLeftTemporaries(const std::string& folder, const std::string& name) {
#ifndef __EMSCRIPTEN__
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  const std::string prefix = name + ".tmp.";
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) continue;
    const char* at = entry.c_str() + prefix.size();
    char* end = nullptr;
    long pid = std::strtol(at, &end, 10);
    if (end == at || *end != '.' || pid <= 0 || pid == getpid()) continue;
    char* last = nullptr;
    std::strtoul(end + 1, &last, 10);
    if (last == end + 1 || *last != '\0') continue;
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlink((folder + "/" + entry).c_str());
  }
  closedir(d);
#else
  (void)folder;
  (void)name;
#endif
}

}  // namespace write_whole

inline bool WriteWhole(const std::string& path, std::string_view bytes) {
  using namespace write_whole;
  const Destination destination = Resolve(path);
  // The process's own output (RETROPC_SCREEN=/dev/stdout) goes where that
  // output goes, after what it holds already.
  if (destination.fd >= 0) return WriteAll(destination.fd, bytes);
  const std::string& target = destination.path;
  struct stat st {};
  if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    return WriteInPlace(target, bytes);
  }
  const size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  SweepLeftTemporaries(folder, name);

  static std::atomic<unsigned> serial{0};
  std::string temp;
  bool named = false;
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  // Unnamed while it is written: a writer killed meanwhile leaves nothing.
  int fd = open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd >= 0) {
    if (!WriteAll(fd, bytes)) {
      close(fd);
      return false;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // From the name to the rename no signal ends the writer half way; only
    // SIGKILL can, and the next write of the name removes what it leaves.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    for (int attempt = 0; !named && attempt < 100; ++attempt) {
      temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
      named = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
      if (!named && errno != EEXIST) break;
    }
    bool closed = close(fd) == 0;
    bool renamed = named && closed && std::rename(temp.c_str(), target.c_str()) == 0;
    int e = errno;
    if (named && !renamed) unlink(temp.c_str());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (named) {
      errno = e;
      return renamed;
    }
  }
#endif
  if (!named) {
    int out = -1;
    // The process and a count make the name; O_EXCL makes sure it is new.
    for (int attempt = 0; out < 0 && attempt < 100; ++attempt) {
      temp = target + ".tmp." + std::to_string(getpid()) + "." + std::to_string(serial++);
      out = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (out < 0 && errno != EEXIST) return false;
    }
    if (out < 0) return false;
    bool written = WriteAll(out, bytes);
    written = close(out) == 0 && written;
    if (!written) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    int e = errno;
    std::remove(temp.c_str());
    errno = e;
    return false;
  }
  return true;
}

}  // namespace host
