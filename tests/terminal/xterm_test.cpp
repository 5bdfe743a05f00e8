// SPDX-License-Identifier: GPL-2.0-or-later
// ZECHOMAT in a real sixel terminal: xterm as a VT340 under Xvfb. The
// picture grabbed from xterm's window equals the headless shot (as sixel's
// whole-percent colours show it, the pointer aside); a click through
// xterm's mouse reporting opens INFO; END ends the program with status 0.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "host/terminal/graphics.h"
#include "support/headless.h"
#include "terminal/tmux.h"

namespace {

namespace ts = testing_support;
namespace t = host::terminal;

// xterm's text area starts inside its border of 2 pixels.
constexpr int kBorder = 2;

struct Box {
  int x, y, w, h;
  bool Has(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

std::string Difference(const ts::Image& grab, const ts::Image& shot, Box skip) {
  if (grab.width < 640 + kBorder || grab.height < 480 + kBorder) return "the grab is too small";
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (skip.Has(x, y)) continue;
      uint32_t want = shot.At(x, y), got = grab.At(x + kBorder, y + kBorder) & 0xFFFFFF;
      uint32_t shown = 0;
      for (int s : {16, 8, 0})
        shown |= uint32_t(t::FromSixelPercent(t::SixelPercent((want >> s) & 0xFF))) << s;
      if (got != shown) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "pixel %d,%d is %06x, want %06x", x, y, got, shown);
        return buf;
      }
    }
  return "";
}

class TerminalXterm : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xterm", "xdotool", "import"})
      if (!ts::HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
    dir_ = ts::TempDir("xterm");
    std::system(("Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>" +
                 ts::Quoted(dir_ + "/display") + " 2>/dev/null & echo $! > " +
                 ts::Quoted(dir_ + "/xvfb.pid"))
                    .c_str());
    std::string display;
    for (int i = 0; i < 100 && display.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      display = ts::ReadFile(dir_ + "/display");
    }
    if (display.empty()) GTEST_SKIP() << "Xvfb cannot start";
    while (!display.empty() && display.back() == '\n') display.pop_back();
    display_ = ":" + display;
  }
  void TearDown() override {
    for (const char* pid : {"/xterm.pid", "/xvfb.pid"}) {
      std::string p = ts::ReadFile(dir_ + pid);
      if (!p.empty()) kill(std::stoi(p), SIGTERM);
    }
  }
  std::string X(const std::string& command) {
    return ts::Output("DISPLAY=" + display_ + " timeout 20 " + command + " 2>/dev/null");
  }
  bool Grab(ts::Image& image) {
    std::string path = dir_ + "/grab.png";
    X("import -window " + wid_ + " " + ts::Quoted(path));
    return ts::ReadPng(path, image);
  }
  bool WaitForPicture(const ts::Image& shot, Box pointer, std::string& diff) {
    return ts::Tmux::WaitFor(
        [&] {
          ts::Image grab;
          diff = Grab(grab) ? Difference(grab, shot, pointer) : "no grab";
          return diff.empty();
        },
        20);
  }

  std::string dir_, display_, wid_;
};

TEST_F(TerminalXterm, PictureAndClickAsTheHeadlessShots) {
  const int x = 148, y = 40;  // INFO's icon
  ts::RunResult h = ts::RunHeadless(std::string(DISK_DIR) + "/ZECHOMAT.EXE",
                                    "wait 100\nshot " + dir_ + "/main.png\nstate " + dir_ +
                                        "/main.json\nmove " + std::to_string(x) + " " +
                                        std::to_string(y) + "\nwait 100\nclick\nwait 100\nshot " +
                                        dir_ + "/info.png\nstate " + dir_ + "/info.json\n",
                                    {{"RETROPC_LPT1", "none"}, {"RETROPC_DATE", "2024-05-01"}});
  ASSERT_EQ(h.status, 3) << h.err;
  ts::Image main, info;
  ASSERT_TRUE(ts::ReadPng(dir_ + "/main.png", main));
  ASSERT_TRUE(ts::ReadPng(dir_ + "/info.png", info));
  auto pointerBox = [&](const std::string& name) {
    nlohmann::json s = ts::ReadJson(dir_ + "/" + name);
    return Box{s["mouse"]["x"], s["mouse"]["y"], 11, 19};
  };

  std::string run = "RETROPC_DISPLAY=terminal RETROPC_LPT1=none RETROPC_DATE=2024-05-01 " +
                    ts::Quoted(std::string(DISK_DIR) + "/ZECHOMAT.EXE") + " 2>" +
                    ts::Quoted(dir_ + "/err.txt") + "; echo $? > " +
                    ts::Quoted(dir_ + "/status.txt");
  std::system(("DISPLAY=" + display_ + " xterm -ti vt340 -xrm 'XTerm*numColorRegisters: 256' " +
               "-geometry 120x45 -e sh -c " + ts::Quoted(run) + " >/dev/null 2>&1 & echo $! > " +
               ts::Quoted(dir_ + "/xterm.pid"))
                  .c_str());
  ASSERT_TRUE(ts::Tmux::WaitFor([&] {
    wid_ = X("xdotool search --class xterm");
    wid_ = wid_.substr(0, wid_.find('\n'));
    return !wid_.empty();
  }));
  std::string diff;
  EXPECT_TRUE(WaitForPicture(main, pointerBox("main.json"), diff)) << diff;

  X("xdotool mousemove --window " + wid_ + " " + std::to_string(x + kBorder) + " " +
    std::to_string(y + kBorder) + " click 1");
  EXPECT_TRUE(WaitForPicture(info, pointerBox("info.json"), diff)) << diff;

  // Esc closes INFO, END ends ZECHOMAT. (Keys go through XTEST to the window
  // under the pointer: xterm ignores keys sent to it as events.)
  X("xdotool key Escape");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  X("xdotool mousemove --window " + wid_ + " " + std::to_string(20 + kBorder) + " " +
    std::to_string(40 + kBorder) + " click 1");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return !ts::ReadFile(dir_ + "/status.txt").empty(); }, 20));
  EXPECT_EQ(ts::ReadFile(dir_ + "/status.txt"), "0\n") << ts::ReadFile(dir_ + "/err.txt");
}

// Ctrl-Z under `xterm -e`: no shell with job control could continue the
// program, so the terminal is not given back and the program goes on
// answering its keys in its own screen, as xterm's own tty stops nothing.
TEST_F(TerminalXterm, CtrlZUnderXtermEStopsNothing) {
  std::string run = "echo $$ > " + ts::Quoted(dir_ + "/shell.pid") +
                    "; RETROPC_DISPLAY=terminal RETROPC_LPT1=none " +
                    ts::Quoted(std::string(DISK_DIR) + "/INSTALL.EXE") + "; echo $? > " +
                    ts::Quoted(dir_ + "/status.txt");
  std::system(("DISPLAY=" + display_ + " xterm -geometry 100x30 -e sh -c " + ts::Quoted(run) +
               " >/dev/null 2>&1 & echo $! > " + ts::Quoted(dir_ + "/xterm.pid"))
                  .c_str());
  ASSERT_TRUE(ts::Tmux::WaitFor([&] {
    wid_ = X("xdotool search --class xterm");
    wid_ = wid_.substr(0, wid_.find('\n'));
    return !wid_.empty() && !ts::ReadFile(dir_ + "/shell.pid").empty();
  }));
  pid_t program = 0;
  ASSERT_TRUE(ts::Tmux::WaitFor([&] {
    std::string shell = ts::ReadFile(dir_ + "/shell.pid");
    std::string child = ts::Output("pgrep -P " + std::to_string(std::stoi(shell)));
    program = child.empty() ? 0 : std::stoi(child);
    return program > 0;
  }));
  // The menu is drawn: the picture stops changing.
  ts::Image before, now;
  ASSERT_TRUE(ts::Tmux::WaitFor([&] {
    ts::Image a;
    bool same = Grab(a) && a.width > 0 && a.pixels == before.pixels;
    before = a;
    return same;
  }));
  // Keys go through XTEST to the window under the pointer.
  X("xdotool mousemove --window " + wid_ + " 10 10");
  X("xdotool key ctrl+z");
  X("xdotool key Down");
  // The program still reads its keys one by one: the menu's bar moves.
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return Grab(now) && now.pixels != before.pixels; }, 20));
  std::string stat = ts::ReadFile("/proc/" + std::to_string(program) + "/stat");
  EXPECT_NE(stat.substr(stat.rfind(')') + 2, 1), "T") << stat;
  // Up and four times Down and Enter: the menu's last entry ends it.
  X("xdotool key Up Down Down Down Down Return");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return !ts::ReadFile(dir_ + "/status.txt").empty(); }, 20));
  EXPECT_EQ(ts::ReadFile(dir_ + "/status.txt"), "0\n");
}

}  // namespace
