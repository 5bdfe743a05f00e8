// SPDX-License-Identifier: GPL-2.0-or-later
// Figures of the terminal host, each program on a pseudo terminal whose far
// end answers as a sixel terminal of 100 x 40 cells of 8 x 16 pixels would:
// INSTALL at rest (CPU, bytes per blink), bytes per menu move, ZECHOMAT
// under a pointer sweep (CPU, bytes per second), start to the first
// complete frame; ZECHOMAT in the text view at rest and per focus move.
// Usage: terminal_bench DISK_DIR
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

class Pty {
 public:
  explicit Pty(const std::string& exe, const char* view = nullptr) : start_(Clock::now()) {
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 40;
    ws.ws_xpixel = 800;
    ws.ws_ypixel = 640;
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      std::string dir = exe.substr(0, exe.rfind('/'));
      setenv("RETROPC_DISPLAY", "terminal", 1);
      setenv("RETROPC_LPT1", "none", 1);
      setenv("COLORTERM", "truecolor", 1);
      setenv("TERM", "xterm-256color", 1);
      if (view) setenv("RETROPC_TERMINAL_VIEW", view, 1);
      execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Pty() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    close(fd_);
  }
  // Reads for `ms`, answering the start's questions; returns the bytes read.
  size_t Pump(int ms) {
    size_t got = 0;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
      if (left <= 0) break;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, left) <= 0) break;
      char buf[65536];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      size_t old = out_.size();
      out_.append(buf, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
      if (Asked("\x1b[16t", old)) Send("\x1b[6;16;8t");
      if (Asked("\x1b[?1016$p", old)) Send("\x1b[?1016;0$y");
      if (Asked("\x1b[c", old)) Send("\x1b[?62;4;22c");
    }
    return got;
  }
  void Send(const std::string& s) {
    if (write(fd_, s.data(), s.size()) < 0) return;
  }
  // CPU seconds the program has used.
  double Cpu() const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(s.substr(s.rfind(')') + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> f; ++i) {
      if (i == 14) utime = std::stol(f);
      if (i == 15) {
        stime = std::stol(f);
        break;
      }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  }
  const std::string& Out() const { return out_; }
  Clock::time_point Start() const { return start_; }

 private:
  bool Asked(const std::string& q, size_t old) const {
    size_t from = old >= q.size() ? old - q.size() + 1 : 0;
    return out_.find(q, from) != std::string::npos;
  }
  int fd_ = -1;
  pid_t pid_ = -1;
  std::string out_;
  Clock::time_point start_;
};

// Reads until `done` holds (at most 10 s); the time from the start then.
template <typename F>
double Until(Pty& p, F done) {
  auto limit = Clock::now() + std::chrono::seconds(10);
  while (!done() && Clock::now() < limit) p.Pump(2);
  return Seconds(p.Start(), Clock::now());
}

// Reads until nothing has come for 300 ms.
void Settle(Pty& p) {
  for (int quiet = 0; quiet < 15;) quiet = p.Pump(20) > 0 ? 0 : quiet + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_bench DISK_DIR\n");
    return 2;
  }
  std::string disk = argv[1];

  {
    Pty install(disk + "/INSTALL.EXE");
    // The first frame is whole once its last row has begun and the colours
    // are reset at its end.
    double first = Until(install, [&] {
      size_t row = install.Out().find("\x1b[25;1H");
      return row != std::string::npos && install.Out().find("\x1b[0m", row) != std::string::npos;
    });
    std::printf("terminal INSTALL: start to the first complete frame %.0f ms\n", first * 1000);
    install.Pump(1500);
    double c0 = install.Cpu();
    auto t0 = Clock::now();
    size_t rest = install.Pump(10000);
    double cpu = install.Cpu() - c0, wall = Seconds(t0, Clock::now());
    double halves = wall * 1000 / 267;
    std::printf(
        "terminal INSTALL at rest: %.2f %% of one core, %zu bytes in %.1f s = %.0f bytes "
        "per blink (the bar blinks)\n",
        100 * cpu / wall, rest, wall, double(rest) / halves);
    std::vector<size_t> moves;
    for (int i = 0; i < 12; ++i) {
      install.Send(i % 2 ? "\x1b[A" : "\x1b[B");
      moves.push_back(install.Pump(60));
      install.Pump(200);
    }
    std::sort(moves.begin(), moves.end());
    std::printf("terminal INSTALL: %zu bytes per menu move (median of %zu)\n",
                moves[moves.size() / 2], moves.size());
  }

  {
    Pty zechomat(disk + "/ZECHOMAT.EXE");
    double first = Until(zechomat, [&] {
      size_t at = zechomat.Out().find("\x1bP9;1q\"1;1;640;480");
      return at != std::string::npos && zechomat.Out().find("\x1b\\", at) != std::string::npos;
    });
    // Then the screen settles: the last bytes before 300 ms without any.
    double settled = first;
    for (int quiet = 0; quiet < 15;) {
      if (zechomat.Pump(20) > 0) {
        settled = Seconds(zechomat.Start(), Clock::now());
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    std::printf(
        "terminal ZECHOMAT: start to the first complete frame %.0f ms, to the last byte "
        "of the main screen %.0f ms (%zu bytes)\n",
        first * 1000, settled * 1000, zechomat.Out().size());
    zechomat.Pump(1500);
    double c0 = zechomat.Cpu();
    auto t0 = Clock::now();
    size_t rest = zechomat.Pump(5000);
    double cpu = zechomat.Cpu() - c0, wall = Seconds(t0, Clock::now());
    std::printf("terminal ZECHOMAT at rest: %.2f %% of one core, %zu bytes in %.1f s\n",
                100 * cpu / wall, rest, wall);
    // As the window's bench: along the toolbar and back, 40 moves a second
    // for 10 s, a cell (8 pixels) a move, crossing the icons' hover help.
    c0 = zechomat.Cpu();
    t0 = Clock::now();
    size_t bytes = 0;
    for (int i = 0; i < 400; ++i) {
      int k = i % 68, col = 1 + (k < 34 ? k : 67 - k), row = 3 + i % 2;
      zechomat.Send("\x1b[<35;" + std::to_string(col) + ";" + std::to_string(row) + "M");
      bytes += zechomat.Pump(25);
    }
    bytes += zechomat.Pump(100);
    cpu = zechomat.Cpu() - c0;
    wall = Seconds(t0, Clock::now());
    std::printf(
        "terminal ZECHOMAT pointer sweep over the toolbar (40 moves/s): %.2f %% of one core, "
        "%.0f bytes/s\n",
        100 * cpu / wall, double(bytes) / wall);
  }

  {
    Pty view(disk + "/ZECHOMAT.EXE", "text");
    double first = Until(view, [&] { return view.Out().find("►Laden◄") != std::string::npos; });
    Settle(view);
    std::printf("terminal ZECHOMAT text view: start to the toolbar %.0f ms (%zu bytes)\n",
                first * 1000, view.Out().size());
    double c0 = view.Cpu();
    auto t0 = Clock::now();
    size_t rest = view.Pump(5000);
    double cpu = view.Cpu() - c0, wall = Seconds(t0, Clock::now());
    std::printf("terminal ZECHOMAT text view at rest: %.2f %% of one core, %zu bytes in %.1f s\n",
                100 * cpu / wall, rest, wall);
    // The focus along the toolbar and back, a move at a time, each drawn
    // before the next.
    std::vector<size_t> moves;
    for (int i = 0; i < 24; ++i) {
      view.Send(i % 12 < 6 ? "\x1b[C" : "\x1b[D");
      size_t got = 0;
      for (int quiet = 0; quiet < 5;) {
        size_t n = view.Pump(20);
        got += n;
        quiet = n > 0 ? 0 : quiet + 1;
      }
      moves.push_back(got);
    }
    std::sort(moves.begin(), moves.end());
    std::printf(
        "terminal ZECHOMAT text view: %zu bytes per focus move over the toolbar (median of %zu, "
        "%zu to %zu)\n",
        moves[moves.size() / 2], moves.size(), moves.front(), moves.back());
  }
  return 0;
}
