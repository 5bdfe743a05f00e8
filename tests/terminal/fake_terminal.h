// SPDX-License-Identifier: GPL-2.0-or-later
// A terminal of our own for the tests: the program runs on a pseudo
// terminal whose far end answers the questions a sixel terminal answers,
// keeps every byte the program sent and paints its sixel images.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "terminal/sixel_decoder.h"

namespace testing_support {

struct FakeTerminalOptions {
  int cols = 100, rows = 40, cellWidth = 8, cellHeight = 16;
  bool sixel = true;
  bool kitty = false;  // answers the kitty graphics protocol's question
  bool sgrPixels = false;
  bool kittyKeyboard = false;  // answers the kitty keyboard protocol's question (kitty, foot)
  bool statusReports = false;  // answers the device status report, as real terminals do
  // What the link carries a second (0: as fast as it comes); see Throttle.
  int bytesPerSecond = 0;
};

class FakeTerminal {
 public:
  FakeTerminal(const std::string& exe, const std::vector<std::string>& env, FakeTerminalOptions o)
      : o_(o) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(o.cols);
    ws.ws_row = static_cast<unsigned short>(o.rows);
    ws.ws_xpixel = static_cast<unsigned short>(o.cols * o.cellWidth);
    ws.ws_ypixel = static_cast<unsigned short>(o.rows * o.cellHeight);
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~FakeTerminal() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  bool Started() const { return pid_ > 0; }
  // The terminal takes a new size; the kernel tells the program (SIGWINCH).
  void Resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(cols * o_.cellWidth);
    ws.ws_ypixel = static_cast<unsigned short>(rows * o_.cellHeight);
    ioctl(master_, TIOCSWINSZ, &ws);
    o_.cols = cols;
    o_.rows = rows;
  }
  void Send(const std::string& bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) return;
  }
  // A mouse report of button `b` (0 left) at cell (col, row), 1-based.
  void Click(int col, int row) {
    Send("\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "M");
    Send("\x1b[<0;" + std::to_string(col) + ";" + std::to_string(row) + "m");
  }
  void Move(int col, int row) {
    Send("\x1b[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M");
  }

  // Reads what comes for up to `ms` ms, answering questions.
  void Pump(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      Deliver();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0) break;
      pollfd fd{master_, POLLIN, 0};
      // A slow link delivers what it holds as its rate allows.
      int wait = link_.empty() ? static_cast<int>(left) : std::min<int>(static_cast<int>(left), 5);
      if (poll(&fd, 1, wait) <= 0) {
        if (link_.empty()) break;
        continue;
      }
      char buf[65536];
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      link_.append(buf, static_cast<size_t>(n));
    }
  }

  // Waits up to `seconds` for `done`, reading meanwhile.
  bool WaitFor(const std::function<bool()>& done, double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Pump(50);
      if (done()) return true;
    }
    return done();
  }

  // Every sixel image sent so far, painted.
  SixelCanvas Canvas() const {
    SixelCanvas c(o_.cols * o_.cellWidth, o_.rows * o_.cellHeight, o_.cellWidth, o_.cellHeight);
    DecodeSixelStream(out_, c);
    return c;
  }
  const std::string& Output() const { return out_; }
  // When the last byte from the program reached the terminal.
  std::chrono::steady_clock::time_point LastByte() const { return lastByte_; }

  // Waits for the program's end; its status, or -1.
  int Wait(double seconds = 20) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      Pump(20);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        signalled_ = WIFSIGNALED(status);
        Pump(50);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  // The same without reading what the program sends: a terminal that
  // stopped taking anything (a stalled connection).
  int WaitWithoutReading(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      struct timespec pause {
        0, 10000000
      };
      nanosleep(&pause, nullptr);
    }
    return -1;
  }
  // Whether the program died of a signal (not an exit with 128 + n): after Wait.
  bool Signalled() const { return signalled_; }
  // From now on the link between the program and the terminal carries at
  // most `bytesPerSecond` (0: as fast as they come), holding what it cannot
  // carry yet as an SSH connection does.
  void Throttle(int bytesPerSecond) {
    Deliver();
    o_.bytesPerSecond = bytesPerSecond;
    rateSince_ = std::chrono::steady_clock::now();
    carried_ = 0;
  }
  pid_t Pid() const { return pid_; }

 private:
  // Hands the terminal what the link carries by now.
  void Deliver() {
    if (link_.empty()) return;
    size_t n = link_.size();
    if (o_.bytesPerSecond > 0) {
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - rateSince_).count();
      size_t allowed = static_cast<size_t>(seconds * o_.bytesPerSecond);
      n = std::min(n, allowed > carried_ ? allowed - carried_ : 0);
      if (n == 0) return;
      carried_ += n;
    }
    size_t old = out_.size();
    out_.append(link_, 0, n);
    link_.erase(0, n);
    lastByte_ = std::chrono::steady_clock::now();
    Answer(old);
  }

  // Answers each question whose last byte came with this read.
  void Answer(size_t old) {
    auto asked = [&](const std::string& q) {
      size_t from = old >= q.size() ? old - q.size() + 1 : 0;
      return out_.find(q, from) != std::string::npos;
    };
    if (asked("\x1b[16t"))
      Send("\x1b[6;" + std::to_string(o_.cellHeight) + ";" + std::to_string(o_.cellWidth) + "t");
    if (asked("\x1b[?1016$p")) Send(o_.sgrPixels ? "\x1b[?1016;2$y" : "\x1b[?1016;0$y");
    if (o_.kitty && asked("\x1b_Gi=31,")) Send("\x1b_Gi=31;OK\x1b\\");
    if (o_.kittyKeyboard && asked("\x1b[?u")) Send("\x1b[?0u");
    if (o_.statusReports) {
      // Every question, however many came in this read.
      for (size_t at = out_.find("\x1b[5n", old >= 3 ? old - 3 : 0); at != std::string::npos;
           at = out_.find("\x1b[5n", at + 1))
        Send("\x1b[0n");
    }
    if (asked("\x1b[c")) Send(o_.sixel ? "\x1b[?62;4;22c" : "\x1b[?62;22c");
  }

  FakeTerminalOptions o_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  bool signalled_ = false;
  std::string out_;
  std::string link_;  // sent by the program, not yet at the terminal
  std::chrono::steady_clock::time_point rateSince_{}, lastByte_{};
  size_t carried_ = 0;
};

}  // namespace testing_support
