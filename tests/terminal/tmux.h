// SPDX-License-Identifier: GPL-2.0-or-later
// Driving a program in a tmux pane for the terminal tests: start it, type,
// resize, read the pane back cell by cell with its colours.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"

namespace testing_support {

// The output of a shell command.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Whether process `pid` has ended: gone, or a zombie nobody reaps (a child
// whose parent went before it belongs to PID 1, which in a container may
// never reap it).
inline bool Ended(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  return close == std::string::npos || stat.compare(close, 4, ") Z ") == 0;
}

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Colours of a screen: 0xRRGGBB, or one of the terminal's 256 or 16 by number.
inline constexpr long kIndexed256 = 0x1000000, kIndexed16 = 0x2000000;

// One cell of a screen: its character (UTF-8) and colours (-1: the terminal's default).
struct ScreenCell {
  std::string ch = " ";
  long fg = -1, bg = -1;
  bool operator==(const ScreenCell&) const = default;
};
using Screen = std::vector<std::vector<ScreenCell>>;

// A pane's capture with escapes (capture-pane -e -p -N): rows of cells.
inline Screen ParseCapture(const std::string& text, int cols, int rows) {
  Screen screen(rows, std::vector<ScreenCell>(cols));
  long fg = -1, bg = -1;
  int row = 0, col = 0;
  for (size_t i = 0; i < text.size() && row < rows;) {
    char c = text[i];
    if (c == '\n') {
      ++row;
      col = 0;
      ++i;
      continue;
    }
    if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      size_t end = text.find('m', i);
      std::string params = text.substr(i + 2, end - i - 2);
      std::vector<long> p;
      size_t at = 0;
      while (at <= params.size()) {
        size_t semi = params.find(';', at);
        if (semi == std::string::npos) semi = params.size();
        p.push_back(semi > at ? std::stol(params.substr(at, semi - at)) : 0);
        at = semi + 1;
      }
      for (size_t k = 0; k < p.size(); ++k) {
        if (p[k] == 0) {
          fg = bg = -1;
        } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
          (p[k] == 38 ? fg : bg) = (p[k + 2] << 16) | (p[k + 3] << 8) | p[k + 4];
          k += 4;
        } else if ((p[k] == 38 || p[k] == 48) && k + 2 < p.size() && p[k + 1] == 5) {
          (p[k] == 38 ? fg : bg) = kIndexed256 | p[k + 2];
          k += 2;
        } else if ((p[k] >= 30 && p[k] <= 37) || (p[k] >= 90 && p[k] <= 97)) {
          fg = kIndexed16 | (p[k] >= 90 ? p[k] - 90 + 8 : p[k] - 30);
        } else if ((p[k] >= 40 && p[k] <= 47) || (p[k] >= 100 && p[k] <= 107)) {
          bg = kIndexed16 | (p[k] >= 100 ? p[k] - 100 + 8 : p[k] - 40);
        } else if (p[k] == 39) {
          fg = -1;
        } else if (p[k] == 49) {
          bg = -1;
        }
      }
      i = end + 1;
      continue;
    }
    size_t start = i;
    pc::DecodeUtf8(text, i);
    if (col < cols) screen[row][col] = {text.substr(start, i - start), fg, bg};
    ++col;
  }
  return screen;
}

// What the headless `screen` and `state` documents say the terminal must show.
inline Screen ExpectedScreen(const nlohmann::json& screen, const nlohmann::json& state) {
  Screen out(25, std::vector<ScreenCell>(80));
  long colours[16];
  for (int i = 0; i < 16; ++i) {
    long rgb = 0;
    for (int k = 0; k < 3; ++k) {
      int v = state["palette"][i][k];
      rgb = (rgb << 8) | ((v << 2) | (v >> 4));
    }
    colours[i] = rgb;
  }
  for (int r = 0; r < 25; ++r) {
    std::string text = screen["rows"][r], attrs = screen["attrs"][r];
    size_t at = 0;
    for (int c = 0; c < 80; ++c) {
      size_t start = at;
      pc::DecodeUtf8(text, at);
      int attr = std::stoi(attrs.substr(c * 2, 2), nullptr, 16);
      out[r][c] = {text.substr(start, at - start), colours[attr & 15], colours[(attr >> 4) & 7]};
    }
  }
  return out;
}

// The first difference between two screens, or empty.
inline std::string FirstDifference(const Screen& got, const Screen& want) {
  for (size_t r = 0; r < want.size(); ++r)
    for (size_t c = 0; c < want[r].size(); ++c) {
      const ScreenCell& g = got[r][c];
      const ScreenCell& w = want[r][c];
      if (g == w) continue;
      char buf[200];
      std::snprintf(buf, sizeof buf,
                    "row %zu col %zu: \"%s\" %06lx on %06lx, want \"%s\" %06lx on %06lx", r + 1,
                    c + 1, g.ch.c_str(), g.fg, g.bg, w.ch.c_str(), w.fg, w.bg);
      return buf;
    }
  return "";
}

class Tmux {
 public:
  explicit Tmux(const std::string& name) : socket_("zt-" + name + "-" + std::to_string(getpid())) {}
  // The server goes, and with it all the pane ran: its shell leads a process
  // group that holds every program it started.
  ~Tmux() {
    Run("kill-server");
    if (panePid_ > 0) kill(-panePid_, SIGKILL);
  }

  std::string Run(const std::string& args) {
    return Output("tmux -L " + socket_ + " " + args + " 2>&1");
  }
  // Starts `command` (through sh) in a pane of cols x rows without a status line.
  void Start(const std::string& command, int cols, int rows) {
    Run("-f /dev/null new-session -d -s t -x " + std::to_string(cols) + " -y " +
        std::to_string(rows) + " " + Quoted(command));
    Run("set -g status off");
    Run("set -g window-size manual");
    Resize(cols, rows);
    std::string pid = Format("#{pane_pid}");
    if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
      panePid_ = std::stoi(pid);
  }
  void Keys(const std::string& keys) { Run("send-keys -t t " + keys); }
  void Text(const std::string& text) { Run("send-keys -t t -l " + Quoted(text)); }
  void Resize(int cols, int rows) {
    Run("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  }
  std::string Capture() { return Run("capture-pane -t t -p -e -N"); }
  std::string Plain() { return Run("capture-pane -t t -p"); }
  std::string Format(const std::string& f) {
    std::string s = Run("display-message -t t -p " + Quoted(f));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  // Waits up to `seconds` for `done`, looking every 30 ms. The bound is for a
  // sanitizer build on a loaded 2-core machine: a passing test waits far less.
  static bool WaitFor(const std::function<bool()>& done, double seconds = 60) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return done();
  }

 private:
  std::string socket_;
  pid_t panePid_ = 0;
};

}  // namespace testing_support
