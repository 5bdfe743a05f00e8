#include "host/print_sinks.h"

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

namespace host {
namespace {

constexpr int kFinishWaitMs = 5000;

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Bytes appended unchanged to a file, created when missing.
class FileSink : public pc::PrintSink {
 public:
  explicit FileSink(std::string path) : path_(std::move(path)) {}

  bool Ready() override {
    int fd = Open();
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  bool Write(std::string_view bytes) override {
    int fd = Open();
    if (fd < 0) return false;
    bool ok = WriteAll(fd, bytes);
    return ::close(fd) == 0 && ok;
  }

 private:
  int Open() { return ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666); }

  std::string path_;
};

// Each job to a command's standard input.
class PipeSink : public pc::PrintSink {
 public:
  explicit PipeSink(std::string command) : command_(std::move(command)) {}

  bool Ready() override { return !command_.empty(); }
  bool TakesJobs() const override { return true; }

  // The job reaches the command through a temporary file on its standard
  // input, so that a slow or stuck command never holds up the PC.
  void Job(const std::string& text) override {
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
      execl("/bin/sh", "sh", "-c", command_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fd);
    if (pid < 0) {
      Report("cannot start the printer command: " + std::string(std::strerror(errno)));
      return;
    }
    children_.push_back(pid);
  }

  void Tick() override {
    if (!children_.empty()) Reap(false);
  }
  void Finish() override { Reap(true); }

 private:
  void Report(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    std::fprintf(stderr, "LPT1: %s\n", message.c_str());
  }

  void Reap(bool wait) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFinishWaitMs);
    for (std::size_t i = 0; i < children_.size();) {
      int status = 0;
      pid_t done = waitpid(children_[i], &status, WNOHANG);
      if (done == 0 && wait && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        continue;
      }
      if (done == 0) {
        ++i;
        continue;
      }
      if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        Report("the printer command \"" + command_ + "\" failed with status " +
               std::to_string(WEXITSTATUS(status)));
      children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }

  std::string command_;
  std::vector<pid_t> children_;
  bool reported_ = false;
};

}  // namespace

std::shared_ptr<pc::PrintSink> MakePrintSink(const pc::Settings& settings) {
  switch (settings.printer) {
    case pc::Settings::Printer::kFile:
      return std::make_shared<FileSink>(settings.printerTarget);
    case pc::Settings::Printer::kPipe:
      return std::make_shared<PipeSink>(settings.printerTarget);
    case pc::Settings::Printer::kNone:
      break;
  }
  return nullptr;
}

}  // namespace host
