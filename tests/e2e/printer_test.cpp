// SPDX-License-Identifier: GPL-2.0-or-later
// No printer stops or ends ZECHOMAT: LPT1 on a FIFO that nobody reads, on
// one whose reader quits, and on a pipe into `head -c 100` gives the
// program's "FEHLER: DRUCKER NICHT BEREIT" (and, for a reader that went, one
// line on standard error when it went in the middle of a print-out), and the
// session goes on to a save and a normal end. The article is printed 70
// times, more than a pipe holds, so a reader that quits cannot miss it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/headless.h"

extern char** environ;

namespace {

namespace ts = testing_support;

enum class Printer { kFifoWithoutReader, kFifoReaderQuits, kStdoutIntoHead };

struct Outcome {
  int status = -1;  // -1: stopped after the time limit; 1000 + n: ended by signal n
  std::string err;
  bool told = false;  // the program's "FEHLER: DRUCKER NICHT BEREIT"
  bool saved = false;
};

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int in,
            int out, int err) {
  pid_t pid = fork();
  if (pid == 0) {
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Waits 20 s at most; the status, -1 for a program stopped then.
int Wait(pid_t pid) {
  for (int i = 0; i < 2000; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

Outcome PrintAndGoOn(Printer printer) {
  const std::string dir = ts::TempDir("e2e_printer_" + std::to_string(static_cast<int>(printer)));
  const std::string disk = DISK_DIR;
  const std::string fifo = dir + "/drucker";
  mkfifo(fifo.c_str(), 0600);
  std::string script = "click 180 45\n";  // the lexicon
  for (int i = 0; i < 70; ++i) script += "key Ctrl-D\nkey Enter\n";
  script += "key Esc\nkey Ctrl-S\nkey Ctrl-E\nkey Ctrl-L\ntype abend\nkey Enter\nkey Enter\n";
  script += "click 25 45\n";  // END
  std::string paced;
  for (size_t at = 0; at < script.size();) {
    size_t end = script.find('\n', at);
    paced += "wait 30\n" + script.substr(at, end - at + 1);
    at = end + 1;
  }
  std::FILE* f = std::fopen((dir + "/script.txt").c_str(), "w");
  std::fputs(paced.c_str(), f);
  std::fclose(f);
  mkdir((dir + "/c").c_str(), 0755);
  for (const char* name : {"ZECHOMAT.ICN", "ZECHOMAT.LEX", "ZECHOMAT.DOC"})
    std::system(("cp " + ts::Quoted(disk + "/" + name) + " " + ts::Quoted(dir + "/c")).c_str());

  std::string target = printer == Printer::kStdoutIntoHead ? "/dev/stdout" : fifo;
  std::vector<std::string> env = {
      "RETROPC_DISPLAY=headless",        "RETROPC_INPUT=" + dir + "/script.txt",
      "RETROPC_DRIVE_C=" + dir + "/c",   "RETROPC_LPT1=file:" + target,
      "RETROPC_TRACE=" + dir + "/trace", "RETROPC_DATE=2026-12-23"};
  int err = open((dir + "/stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  pid_t head = -1;
  int out = -1;
  std::thread reader;
  if (printer == Printer::kFifoReaderQuits) {
    // The reader is there before the program starts. It takes 100 bytes,
    // waits until the pipe is full, so that the program is in the middle
    // of a write (a short one waits for room for all of it), and quits.
    int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int capacity = fcntl(fd, F_GETPIPE_SZ);
    reader = std::thread([fd, capacity] {
      char bytes[100];
      int got = 0;
      for (int i = 0; i < 2000 && got < 100; ++i) {
        ssize_t n = read(fd, bytes + got, sizeof bytes - static_cast<size_t>(got));
        if (n > 0) got += static_cast<int>(n);
        else std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      for (int i = 0, waiting = 0; i < 2000; ++i) {
        if (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > capacity - 4096) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      close(fd);
    });
  } else if (printer == Printer::kStdoutIntoHead) {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    head = Spawn({"head", "-c", "100"}, {}, fds[0], open("/dev/null", O_WRONLY | O_CLOEXEC), -1);
    close(fds[0]);
    out = fds[1];
  }
  pid_t pid = Spawn({disk + "/ZECHOMAT.EXE"}, env, -1, out, err);
  if (out >= 0) close(out);
  close(err);
  Outcome o;
  o.status = Wait(pid);
  if (head > 0) Wait(head);
  if (reader.joinable()) reader.join();
  o.err = ts::ReadFile(dir + "/stderr");
  for (const auto& line : ts::ReadJsonLines(dir + "/trace"))
    if (line.value("op", "") == "text" && line.value("text", "") == "FEHLER: DRUCKER NICHT BEREIT")
      o.told = true;
  o.saved = ts::ReadFile(dir + "/c/ABEND.ZEC").size() == 81;
  return o;
}

TEST(PrinterTest, APrinterWithoutAReaderOrWhoseReaderWentIsAMessageAndTheSessionGoesOn) {
  struct Case {
    const char* what;
    Printer printer;
    const char* told;  // on standard error; nullptr: nothing
  } cases[] = {
      {"a FIFO nobody reads", Printer::kFifoWithoutReader, nullptr},
      {"a FIFO whose reader quits", Printer::kFifoReaderQuits, "drucker: Broken pipe"},
      // Whether head quits in the middle of a print-out or between two is
      // its own timing: a write that fails is told, the next print finds no
      // printer.
      {"standard output into head -c 100", Printer::kStdoutIntoHead, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome o = PrintAndGoOn(c.printer);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.told) << "no FEHLER: DRUCKER NICHT BEREIT";
    EXPECT_TRUE(o.saved) << "the session did not go on to the save";
    if (c.told) {
      EXPECT_NE(o.err.find(c.told), std::string::npos) << o.err;
      // Told once, not for every line or print-out.
      EXPECT_EQ(o.err.find("LPT1:"), o.err.rfind("LPT1:")) << o.err;
    } else if (c.printer == Printer::kStdoutIntoHead) {
      EXPECT_TRUE(o.err.empty() || o.err == "LPT1: cannot print to /dev/stdout: Broken pipe\n")
          << o.err;
    } else {
      EXPECT_EQ(o.err, "");
    }
  }
}

}  // namespace
