// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/print_sinks.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/signals.h"

namespace host {
namespace {

// How long a spooler command may take before the user hears of it, and how
// long the end of a run waits for the commands still under way.
constexpr std::chrono::milliseconds kPatience{5000};

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

void Tell(const std::string& message) {
  std::fprintf(stderr, "LPT1: %s\n", message.c_str());
  pc::CurrentHost().Notice("LPT1: " + message);
}

// Bytes appended unchanged to a file, created when missing. A FIFO or a
// device (a pipe's far end, /dev/stdout) is opened without blocking and kept
// open: nobody reading it is a printer that is not ready, a reader that goes
// away or takes nothing for the patience is a printer error, told once until
// the printer works again. A file is opened anew for each write.
class FileSink : public pc::PrintSink {
 public:
  FileSink(std::string path, std::chrono::milliseconds patience)
      : path_(std::move(path)), patience_(patience) {}
  ~FileSink() override { Drop(); }

  bool Ready() override {
    failed_ = false;
    int fd = Open();
    if (fd < 0) return false;
    if (fd != held_) ::close(fd);
    return true;
  }

  bool Write(std::string_view bytes) override {
    // A printer that failed stays failed until the program asks again
    // whether it is ready: the rest of a print-out is not tried line by line.
    if (failed_) return false;
    int fd = Open();
    if (fd < 0) return Failed(errno);
    bool ok = Put(fd, bytes);
    int e = errno;
    if (fd != held_) ok = ::close(fd) == 0 && ok;
    if (!ok) return Failed(e);
    told_ = false;
    return true;
  }

 private:
  // The descriptor to write to, or -1 with errno.
  int Open() {
    bool gone = false;
    if (held_ >= 0) {
      // A reader that has gone leaves the pipe in error.
      pollfd p{held_, POLLOUT, 0};
      if (poll(&p, 1, 0) < 0 || !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) return held_;
      Drop();
      gone = true;
    }
    int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
      if (gone && errno == ENXIO) errno = EPIPE;  // what the reader's going was
      return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
      // A pipe opened anew (/dev/stdout) opens without a reader too.
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP))) {
        ::close(fd);
        errno = EPIPE;
        return -1;
      }
      held_ = fd;
    }
    return fd;
  }

  // Writes all of `bytes`, waiting the patience at most for a reader that
  // takes nothing; a signal to switch the PC off ends the wait.
  bool Put(int fd, std::string_view bytes) {
    const auto deadline = std::chrono::steady_clock::now() + patience_;
    while (!bytes.empty()) {
      ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno != EINTR && errno != EAGAIN) return false;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                              std::chrono::steady_clock::now());
      if (SignalStatus()) {
        errno = EINTR;  // the run ends: nothing to tell
        return false;
      }
      if (left.count() <= 0) {
        errno = ETIMEDOUT;
        return false;
      }
      pollfd p[2] = {{fd, POLLOUT, 0}, {SignalFd(), POLLIN, 0}};
      poll(p, SignalFd() >= 0 ? 2 : 1, static_cast<int>(left.count()));
    }
    return true;
  }

  bool Failed(int e) {
    failed_ = true;
    if (held_ >= 0) Drop();
    if (!told_ && !SignalStatus()) {
      told_ = true;
      Tell(e == ETIMEDOUT ? "the printer " + path_ + " has taken nothing for " +
                                std::to_string(patience_.count() / 1000) + " s"
                          : "cannot print to " + path_ + ": " + std::strerror(e));
    }
    return false;
  }

  void Drop() {
    if (held_ >= 0) ::close(held_);
    held_ = -1;
  }

  std::string path_;
  std::chrono::milliseconds patience_;
  int held_ = -1;       // a FIFO's or device's descriptor, kept open
  bool failed_ = false;  // since the last Ready
  bool told_ = false;    // the failure is told until a write succeeds
};

// Each job to a command's standard input. A command that fails, or does not
// end within the patience, is reported once: on standard error and in a
// notice of the host (the window's title).
class PipeSink : public pc::PrintSink {
 public:
  PipeSink(std::string command, std::chrono::milliseconds patience)
      : command_(std::move(command)), patience_(patience) {}
  ~PipeSink() override {
    if (jobFd_ >= 0) ::close(jobFd_);
  }

  bool Ready() override { return !command_.empty(); }
  bool TakesJobs() const override { return true; }

  // The job reaches the command through a temporary file on its standard
  // input, written as it comes, so that a long print-out takes no memory and
  // a slow or stuck command never holds up the PC.
  bool StreamsJobs() const override { return true; }

  void JobWrite(std::string_view text) override {
    if (jobFailed_) return;
    if (jobFd_ < 0) {
      const char* dir = std::getenv("TMPDIR");
      std::string path = std::string(dir && *dir ? dir : "/tmp") + "/retropc-lpt1-XXXXXX";
      // Not inherited by the command of another job still being started.
      jobFd_ = mkostemp(path.data(), O_CLOEXEC);
      if (jobFd_ >= 0) unlink(path.c_str());
    }
    if (jobFd_ < 0 || !WriteAll(jobFd_, text)) {
      Report("cannot keep a print job: " + std::string(std::strerror(errno)));
      jobFailed_ = true;
    }
  }

  void JobEnd() override {
    int fd = jobFd_;
    bool failed = jobFailed_;
    jobFd_ = -1;
    jobFailed_ = false;
    if (fd < 0) return;
    if (failed || lseek(fd, 0, SEEK_SET) != 0) {
      if (!failed) Report("cannot keep a print job: " + std::string(std::strerror(errno)));
      ::close(fd);
      return;
    }
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      dup2(fd, 0);
      int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      // Nothing of the PC's process: every signal at its default, nothing
      // blocked, no descriptor beyond 0-2.
      ResetForChild();
      execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fd);
    if (pid < 0) {
      Report("cannot start the printer command: " + std::string(std::strerror(errno)));
      return;
    }
    // A group of its own, so that the end can stop what the command started.
    setpgid(pid, pid);
    children_.push_back({pid, Clock::now(), ++jobs_});
  }

  void Job(const std::string& text) override {
    JobWrite(text);
    JobEnd();
  }

  void Tick() override {
    if (!children_.empty()) Reap(Clock::now());
  }

  // Waits out the patience at most; a command still running then is ended
  // (TERM, then KILL a second later), with all it started, and the user is
  // told which job was cut: nothing of the program's outlives it for long.
  void Finish() override {
    WaitChildren(patience_);
    if (children_.empty()) return;
    std::vector<Child> cut = children_;
    for (const Child& child : cut) {
      Tell("print job " + std::to_string(child.job) + " was cut: the printer command \"" +
           command_ + "\" had not ended " + Seconds(patience_) + " s after the end");
      Signal(child.pid, SIGTERM);
    }
    WaitChildren(kGrace);
    for (const Child& child : cut) Signal(child.pid, SIGKILL);
    for (const Child& child : children_) waitpid(child.pid, nullptr, 0);
    children_.clear();
  }

 private:
  using Clock = std::chrono::steady_clock;
  struct Child {
    pid_t pid;
    Clock::time_point started;
    int job;  // counted from 1 in the run
  };

  // How long a command ended at the end has to go before it is killed.
  static constexpr std::chrono::milliseconds kGrace{1000};

  // "5", or "0.3" for a span of no whole seconds.
  static std::string Seconds(std::chrono::milliseconds span) {
    long long ms = span.count();
    std::string whole = std::to_string(ms / 1000);
    return ms % 1000 == 0 ? whole : whole + "." + std::to_string(ms % 1000 / 100);
  }

  // The command's process group (all it started), or the command alone where
  // it has none of its own.
  static void Signal(pid_t pid, int signal) {
    if (kill(-pid, signal) != 0) kill(pid, signal);
  }

  void WaitChildren(std::chrono::milliseconds span) {
    const auto deadline = Clock::now() + span;
    while (!children_.empty() && Clock::now() < deadline) {
      Reap(Clock::now(), false);
      if (!children_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  void Report(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    Tell(message);
  }

  // `tellOverdue`: a command running longer than the patience is reported
  // (once); at the end Finish says so itself.
  void Reap(Clock::time_point now, bool tellOverdue = true) {
    const std::string command = "the printer command \"" + command_ + "\"";
    for (std::size_t i = 0; i < children_.size();) {
      int status = 0;
      pid_t done = waitpid(children_[i].pid, &status, WNOHANG);
      if (done == 0) {
        if (tellOverdue && now - children_[i].started >= patience_)
          Report(
              command + " has not ended after " +
              std::to_string(std::chrono::duration_cast<std::chrono::seconds>(patience_).count()) +
              " s");
        ++i;
        continue;
      }
      if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Report(command + " failed with status " + std::to_string(WEXITSTATUS(status)));
      if (done > 0 && WIFSIGNALED(status))
        Report(command + " was ended by signal " + std::to_string(WTERMSIG(status)));
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  std::string command_;
  std::chrono::milliseconds patience_;
  std::vector<Child> children_;
  int jobs_ = 0;
  int jobFd_ = -1;  // the temporary file of the job in hand
  bool jobFailed_ = false;
  bool reported_ = false;
};

// Whether the host's print spooler names a default printer.
bool SpoolerHasDefault() {
  std::FILE* pipe = popen("lpstat -d 2>/dev/null </dev/null", "r");
  if (!pipe) return false;
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe)) out += buf;
  pclose(pipe);
  return out.rfind("system default destination:", 0) == 0;
}

// The spooler's default printer, asked for once printing needs it: a pipe
// to `command` when the spooler names one, else a printer that is not there.
class SpoolerSink : public pc::PrintSink {
 public:
  SpoolerSink(std::string command, std::chrono::milliseconds patience)
      : command_(std::move(command)), patience_(patience) {}

  bool Ready() override { return Printer() && pipe_->Ready(); }
  bool TakesJobs() const override { return true; }
  bool StreamsJobs() const override { return true; }
  void JobWrite(std::string_view text) override {
    if (Printer()) pipe_->JobWrite(text);
  }
  void JobEnd() override {
    if (Printer()) pipe_->JobEnd();
  }
  void Job(const std::string& text) override {
    if (Printer()) pipe_->Job(text);
  }
  void Tick() override {
    if (pipe_) pipe_->Tick();
  }
  void Finish() override {
    if (pipe_) pipe_->Finish();
  }

 private:
  bool Printer() {
    if (!asked_) {
      asked_ = true;
      if (SpoolerHasDefault()) pipe_ = std::make_unique<PipeSink>(command_, patience_);
    }
    return pipe_ != nullptr;
  }

  std::string command_;
  std::chrono::milliseconds patience_;
  bool asked_ = false;
  std::unique_ptr<PipeSink> pipe_;
};

}  // namespace

std::shared_ptr<pc::PrintSink> MakeSpoolerSink(const std::string& command,
                                               std::chrono::milliseconds patience) {
  return std::make_shared<SpoolerSink>(command, patience);
}

std::shared_ptr<pc::PrintSink> MakePipeSink(const std::string& command,
                                            std::chrono::milliseconds patience) {
  return std::make_shared<PipeSink>(command, patience);
}

std::shared_ptr<pc::PrintSink> MakeFileSink(const std::string& path,
                                            std::chrono::milliseconds patience) {
  return std::make_shared<FileSink>(path, patience);
}

std::shared_ptr<pc::PrintSink> MakePrintSink(const Options& options) {
  switch (options.printer) {
    case Options::Printer::kFile:
      return MakeFileSink(options.printerTarget, kPatience);
    case Options::Printer::kPipe:
      return MakePipeSink(options.printerTarget, kPatience);
    case Options::Printer::kSpooler:
      return MakeSpoolerSink(options.printerTarget, kPatience);
    case Options::Printer::kNone:
      break;
  }
  return nullptr;
}

}  // namespace host
