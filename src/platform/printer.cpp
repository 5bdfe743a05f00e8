// LPT1 on the host: bytes appended to a file, jobs piped to a command, or no
// printer at all.
#include "platform/printer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/printer_state.h"

namespace pc::printer {
namespace {

constexpr uint64_t kJobPauseMs = 2000;
constexpr int kFlushWaitMs = 5000;

State& S() { return CurrentMachine().printer; }

// Set by the host, so it outlives the machines built under it.
JobSink sink = nullptr;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Control characters drive the printer (CR, LF, FF, TAB, ESC sequences) and
// pass unchanged; everything else becomes the character CP437 shows.
std::string JobText(std::string_view cp437) {
  std::string out;
  for (unsigned char c : cp437) {
    if (c < 0x20 || c == 0x7F)
      out.push_back(static_cast<char>(c));
    else
      out += Utf8FromCp437Char(c);
  }
  return out;
}

// The printer file, for appending; created when missing.
int OpenFile() {
  return ::open(S().target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
}

void Report(const std::string& message) {
  if (S().reported) return;
  S().reported = true;
  std::fprintf(stderr, "LPT1: %s\n", message.c_str());
}

void Reap(bool wait) {
  State& s = S();
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlushWaitMs);
  for (std::size_t i = 0; i < s.children.size();) {
    int status = 0;
    pid_t done = waitpid(s.children[i], &status, WNOHANG);
    if (done == 0 && wait && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (done == 0) {
      ++i;
      continue;
    }
    if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
      Report("the printer command \"" + s.target + "\" failed with status " +
             std::to_string(WEXITSTATUS(status)));
    s.children.erase(s.children.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

// Hands the job to the command through a temporary file on its standard
// input, so that a slow or stuck command never holds up the PC.
void EndJob() {
  State& s = S();
  if (s.job.empty()) return;
  std::string text = JobText(s.job);
  s.job.clear();
  if (sink) {
    sink(text);
    return;
  }
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/retropc-lpt1-XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) {
    Report("cannot keep a print job: " + std::string(std::strerror(errno)));
    return;
  }
  unlink(path.c_str());
  if (!WriteAll(fd, text) || lseek(fd, 0, SEEK_SET) != 0) {
    Report("cannot keep a print job: " + std::string(std::strerror(errno)));
    ::close(fd);
    return;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fd, 0);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execl("/bin/sh", "sh", "-c", s.target.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fd);
  if (pid < 0) {
    Report("cannot start the printer command: " + std::string(std::strerror(errno)));
    return;
  }
  s.children.push_back(pid);
}

void SetJobSink(JobSink jobSink) { sink = jobSink; }

void Reset(const Settings& settings) {
  State& s = S();
  if (s.kind == Settings::Printer::kPipe) EndJob();
  s.kind = settings.printer;
  s.target = settings.printerTarget;
  s.job.clear();
  s.lastOutput = 0;
  s.reported = false;
}

bool Ready() {
  State& s = S();
  switch (s.kind) {
    case Settings::Printer::kFile: {
      int fd = OpenFile();
      if (fd < 0) return false;
      ::close(fd);
      return true;
    }
    case Settings::Printer::kPipe:
      return !s.target.empty();
    case Settings::Printer::kNone:
      return false;
  }
  return false;
}

uint64_t WriteCount() { return S().writes; }

bool Write(std::string_view bytes) {
  State& s = S();
  ++s.writes;
  switch (s.kind) {
    case Settings::Printer::kFile: {
      int fd = OpenFile();
      if (fd < 0) return false;
      bool ok = WriteAll(fd, bytes);
      return ::close(fd) == 0 && ok;
    }
    case Settings::Printer::kPipe:
      if (s.target.empty()) return false;
      s.job.append(bytes);
      s.lastOutput = CurrentHost().Millis();
      return true;
    case Settings::Printer::kNone:
      return false;
  }
  return false;
}

void Tick(uint64_t millis) {
  State& s = S();
  if (!s.job.empty() && millis >= s.lastOutput + kJobPauseMs) EndJob();
  if (!s.children.empty()) Reap(false);
}

uint64_t NextTickDue() {
  const State& s = S();
  return s.job.empty() ? UINT64_MAX : s.lastOutput + kJobPauseMs;
}

void Flush() {
  EndJob();
  Reap(true);
}

}  // namespace pc::printer
