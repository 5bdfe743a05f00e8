// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/lines_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace host {

std::function<void(const std::string&)> LinesFile(const std::string& path, const char* setting) {
  // Without blocking, so that a FIFO nobody reads is told at once instead of
  // holding the start for good; close-on-exec, so that a printer command does
  // not inherit it. Only a regular file is emptied: a device or FIFO (a
  // reader's pipe, /dev/stdout) is written as it is.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENXIO) {
    std::fprintf(stderr, "%s: nobody reads %s\n", setting, path.c_str());
    return {};
  }
  struct stat st {};
  if (fd >= 0 && (fstat(fd, &st) != 0 || (S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0))) {
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::shared_ptr<std::FILE> file(fd < 0 ? nullptr : fdopen(fd, "w"), [](std::FILE* f) {
    if (f) std::fclose(f);
  });
  if (!file) {
    if (fd >= 0) ::close(fd);
    std::fprintf(stderr, "%s: cannot write %s\n", setting, path.c_str());
    return {};
  }
  return [file](const std::string& line) {
    std::fputs(line.c_str(), file.get());
    std::fputc('\n', file.get());
    std::fflush(file.get());
  };
}

bool NobodyReads(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO;
  ::close(fd);
  return false;
}

}  // namespace host
