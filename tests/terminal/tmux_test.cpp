// SPDX-License-Identifier: GPL-2.0-or-later
// INSTALL and ZECHOMAT in a real terminal, tmux: every screen equal to the
// headless dump cell for cell, a whole installation typed, resizing, a
// terminal without pictures, and the terminal given back however the run ends.
#include "terminal/tmux.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal/text_screen.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

const std::vector<std::string> kInstalled = {"ZECHOMAT.EXE", "ZECHOMAT.ICN", "ZECHOMAT.LEX",
                                             "ZECHOMAT.DOC", "MUSTER1.ZEC",  "MUSTER2.ZEC",
                                             "MUSTER3.ZEC"};

// A step: what the headless script types, and the same in tmux's send-keys words.
struct Step {
  const char* name;
  const char* script;
  const char* tmuxKeys;  // send-keys arguments; empty: none
  const char* text;      // typed literally after them; empty: none
  // The title screen drawn again: its background texts lie where the time
  // of day puts them, which headless keeps at midnight.
  bool timedBackground;
};

const Step kSteps[] = {
    {"menu", "", "", "", false},
    {"down", "key Down\n", "Down", "", false},
    {"doc", "key Enter\n", "Enter", "", false},
    {"doc-scrolled", "keys Down Down Down\n", "Down Down Down", "", false},
    {"menu-again", "key Esc\n", "Escape", "", true},
    {"path", "key Up\nkey Enter\n", "Up Enter", "", true},
    {"typed", "key Ctrl-L\ntype d:\\zecho\\neu\n", "C-l", "d:\\zecho\\neu", true},
    // The question blinks its answer field: the dump is taken in a phase
    // that lasts, which the pane then shows twice a second.
    {"ask", "key Enter\nwait 500\n", "Enter", "", true},
    {"ask-esc", "key Esc\nwait 500\n", "Escape", "", true},
    {"done", "key j\n", "", "j", true},
};

// Outside the title box (rows 5 to 19, columns 12 to 68) and its shadow
// (rows 6 to 20, columns 10 to 66)
// the title screen has its blue background and the program's name at random
// places: those cells are compared by their background alone.
void MaskBackground(ts::Screen& got, const ts::Screen& want) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) {
      bool box =
          (r >= 4 && r <= 18 && c >= 11 && c <= 67) || (r >= 5 && r <= 19 && c >= 9 && c <= 65);
      if (box || got[r][c].bg != want[r][c].bg) continue;
      got[r][c] = want[r][c];
    }
}

class TerminalTmux : public testing::Test {
 protected:
  void SetUp() override {
    if (!ts::HaveTool("tmux")) GTEST_SKIP() << "tmux is not installed";
  }

  // The headless run of the steps: each step's screen and state.
  void Headless(const std::string& dir, const std::string& drive) {
    std::string script;
    for (const Step& s : kSteps)
      script += std::string(s.script) + "screen " + dir + "/" + s.name + ".json\nstate " + dir +
                "/" + s.name + ".state.json\n";
    script += "keys Down Down Down Down\nkey Enter\n";
    ts::RunResult r = ts::RunHeadless(std::string(DISK_DIR) + "/INSTALL.EXE", script,
                                      {{"RETROPC_DRIVE_D", drive}, {"RETROPC_LPT1", "none"}});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  ts::Screen Expected(const std::string& dir, const std::string& name) {
    return ts::ExpectedScreen(ts::ReadJson(dir + "/" + name + ".json"),
                              ts::ReadJson(dir + "/" + name + ".state.json"));
  }

  // Waits until the pane shows `want`; fails with the first difference.
  void ExpectPane(ts::Tmux& tmux, const ts::Screen& want, const std::string& what,
                  bool timedBackground = false) {
    std::string diff;
    bool same = ts::Tmux::WaitFor([&] {
      ts::Screen got = ts::ParseCapture(tmux.Capture(), 80, 25);
      if (timedBackground) MaskBackground(got, want);
      diff = ts::FirstDifference(got, want);
      return diff.empty();
    });
    EXPECT_TRUE(same) << what << ": " << diff << "\n" << tmux.Plain();
  }

  // A command line that runs INSTALL in the pane and notes its end: the
  // status, the terminal's modes before and after (stty -g). The shell goes
  // on after a Ctrl-C that ended the program (its trap), as a loop that
  // means to would.
  std::string Wrapped(const std::string& dir, const std::string& exe, const std::string& env) {
    std::string d = ts::Quoted(dir);
    return "trap : INT; cd " + d + " && stty -g > before.txt; echo $$ > pid.txt; env COLORTERM=truecolor " +
           "RETROPC_DISPLAY=terminal RETROPC_LPT1=none " + env + " " + ts::Quoted(exe) +
           " 2> err.txt; echo $? > status.txt; stty -g > after.txt; sleep 600";
  }

  static std::string Read(const std::string& path) {
    std::string s = ts::ReadFile(path);
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }

  // The terminal is as it was: modes, main screen, cursor, no mouse reporting.
  void ExpectGivenBack(ts::Tmux& tmux, const std::string& dir) {
    // Room for a sanitizer build on a loaded machine; a passing run waits far less.
    ASSERT_TRUE(ts::Tmux::WaitFor([&] { return fs::exists(dir + "/after.txt"); }, 120))
        << tmux.Plain();
    ts::Tmux::WaitFor([&] { return !Read(dir + "/after.txt").empty(); }, 30);
    EXPECT_EQ(Read(dir + "/after.txt"), Read(dir + "/before.txt"));
    EXPECT_EQ(tmux.Format("#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} "
                          "#{wrap_flag}"),
              "0 1 0 0 1");
  }
};

TEST_F(TerminalTmux, InstallScreensEqualTheHeadlessDumpsAndItInstalls) {
  std::string dir = ts::TempDir("tmux_install");
  fs::create_directories(dir + "/h");
  fs::create_directories(dir + "/d");
  fs::create_directories(dir + "/hd");
  Headless(dir + "/h", dir + "/hd");
  ts::Tmux tmux("install");
  tmux.Start(Wrapped(dir, std::string(DISK_DIR) + "/INSTALL.EXE", "RETROPC_DRIVE_D=" + dir + "/d"),
             80, 25);
  for (const Step& s : kSteps) {
    if (*s.tmuxKeys) tmux.Keys(s.tmuxKeys);
    if (*s.text) tmux.Text(s.text);
    ExpectPane(tmux, Expected(dir + "/h", s.name), s.name, s.timedBackground);
    // The cursor where the PC shows it, or hidden.
    nlohmann::json screen = ts::ReadJson(dir + "/h/" + s.name + ".json");
    if (screen["cursor"]["visible"])
      EXPECT_EQ(tmux.Format("#{cursor_flag} #{cursor_x} #{cursor_y}"),
                "1 " + std::to_string(int(screen["cursor"]["col"]) - 1) + " " +
                    std::to_string(int(screen["cursor"]["row"]) - 1))
          << s.name;
    else
      EXPECT_EQ(tmux.Format("#{cursor_flag}"), "0") << s.name;
    if (HasFailure()) return;
  }
  // Resizing: too small says so in one line, big enough draws it all again.
  tmux.Resize(70, 20);
  EXPECT_TRUE(ts::Tmux::WaitFor([&] {
    return tmux.Plain().rfind("The terminal is 70 x 20; the PC's screen needs 80 x 25", 0) == 0;
  })) << tmux.Plain();
  tmux.Resize(80, 25);
  ExpectPane(tmux, Expected(dir + "/h", "done"), "after resizing", true);

  tmux.Keys("Down Down Down Down Enter");
  ExpectGivenBack(tmux, dir);
  EXPECT_EQ(Read(dir + "/status.txt"), "0") << ts::ReadFile(dir + "/err.txt");
  for (const std::string& name : kInstalled)
    EXPECT_EQ(ts::ReadFile(dir + "/d/ZECHO/NEU/" + name),
              ts::ReadFile(std::string(DISK_DIR) + "/" + name))
        << name;
}

TEST_F(TerminalTmux, ZechomatAskedForPicturesWithoutThemSaysSoInOneLine) {
  std::string dir = ts::TempDir("tmux_nographics");
  ts::Tmux tmux("nographics");
  tmux.Start(Wrapped(dir, std::string(DISK_DIR) + "/ZECHOMAT.EXE", "RETROPC_TERMINAL_VIEW=picture"),
             80, 25);
  ExpectGivenBack(tmux, dir);
  EXPECT_EQ(Read(dir + "/status.txt"), "1");
  EXPECT_EQ(ts::ReadFile(dir + "/err.txt"),
            "this terminal shows no pictures (neither sixel nor the kitty graphics protocol), so "
            "the PC's graphics cannot be shown here; terminals that show them: xterm -ti vt340, "
            "mlterm, foot, WezTerm, kitty, Ghostty, Konsole\n");
}

// Ends INSTALL while it copies: by SIGTERM, SIGHUP, Ctrl-C, a crash, or by
// closing the pane. Every file is whole or not there, and the terminal is back.
TEST_F(TerminalTmux, EndedDuringTheCopyLeavesNoHalfFileAndTheTerminalBack) {
  struct Case {
    const char* name;
    int signal;          // 0: Ctrl-C typed; -1: the pane closed
    const char* status;  // as the shell says it
  };
  // The PC is switched off as by the window's close box, with the status a
  // shell gives a process that signal ended; a crash keeps its signal.
  for (const Case& c :
       {Case{"term", SIGTERM, "143"}, Case{"hup", SIGHUP, "129"}, Case{"ctrl-c", 0, "130"},
        Case{"segv", SIGSEGV, "139"}, Case{"pane", -1, ""}}) {
    SCOPED_TRACE(c.name);
    std::string dir = ts::TempDir(std::string("tmux_kill_") + c.name);
    fs::create_directories(dir + "/d");
    ts::Tmux tmux(std::string("kill") + c.name);
    tmux.Start(
        Wrapped(dir, std::string(DISK_DIR) + "/INSTALL.EXE", "RETROPC_DRIVE_D=" + dir + "/d"), 80,
        25);
    ASSERT_TRUE(
        ts::Tmux::WaitFor([&] { return tmux.Plain().find("PROGRAMM") != std::string::npos; }));
    tmux.Keys("Enter C-l");
    tmux.Text("d:\\z");
    tmux.Keys("Enter Escape");
    ASSERT_TRUE(ts::Tmux::WaitFor([&] {
      return tmux.Plain().find("VERZEICHNIS NEU ANLEGEN") != std::string::npos;
    })) << tmux.Plain();
    pid_t pid = std::stoi(Read(dir + "/pid.txt"));
    // The program is the shell's child.
    std::string child = ts::Output("pgrep -P " + std::to_string(pid));
    ASSERT_FALSE(child.empty());
    pid_t program = std::stoi(child);
    // Whatever the case finds, the program it started does not outlive it.
    struct EndedAtLast {
      pid_t pid;
      ~EndedAtLast() {
        if (!ts::Ended(pid)) kill(pid, SIGKILL);
        ts::Tmux::WaitFor([&] { return ts::Ended(pid); }, 60);
      }
    } endedAtLast{program};
    tmux.Text("j");
    if (c.signal > 0)
      kill(program, c.signal);
    else if (c.signal == 0)
      tmux.Keys("C-c");
    else
      tmux.Run("kill-pane -t t");
    if (c.signal >= 0) {
      ExpectGivenBack(tmux, dir);
      EXPECT_EQ(Read(dir + "/status.txt"), c.status) << ts::ReadFile(dir + "/err.txt");
    } else {
      EXPECT_TRUE(ts::Tmux::WaitFor([&] { return ts::Ended(program); }, 120));
    }
    // A crash stops the program where it is: only the terminal is promised.
    if (c.signal == SIGSEGV) continue;
    for (const std::string& name : kInstalled) {
      std::string path = dir + "/d/Z/" + name;
      if (fs::exists(path)) {
        EXPECT_EQ(ts::ReadFile(path), ts::ReadFile(std::string(DISK_DIR) + "/" + name)) << name;
      }
    }
    if (!fs::exists(dir + "/d/Z")) continue;
    for (const auto& entry : fs::directory_iterator(dir + "/d/Z")) {
      EXPECT_NE(std::find(kInstalled.begin(), kInstalled.end(), entry.path().filename().string()),
                kInstalled.end())
          << entry.path();
    }
  }
}

}  // namespace

// Ctrl-Z in a shell with job control: the terminal is given back while the
// program is stopped, and `fg` draws the screen again in full.
TEST_F(TerminalTmux, SuspendGivesTheTerminalBackAndFgRedraws) {
  if (!ts::HaveTool("bash")) GTEST_SKIP() << "bash is not installed";
  std::string dir = ts::TempDir("tmux_suspend");
  fs::create_directories(dir + "/h");
  fs::create_directories(dir + "/hd");
  Headless(dir + "/h", dir + "/hd");
  ts::Tmux tmux("suspend");
  tmux.Start("cd " + ts::Quoted(dir) + " && exec bash --norc --noprofile -i", 80, 25);
  // The status is written by a shell of the job's own, which stops with it.
  std::string job = "COLORTERM=truecolor RETROPC_DISPLAY=terminal RETROPC_LPT1=none " +
                    ts::Quoted(std::string(DISK_DIR) + "/INSTALL.EXE") + "; echo $? > status.txt";
  tmux.Text("stty -g > before.txt; sh -c " + ts::Quoted(job));
  tmux.Keys("Enter");
  ExpectPane(tmux, Expected(dir + "/h", "menu"), "started");
  tmux.Keys("C-z");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return tmux.Format("#{alternate_on}") == "0"; }));
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{mouse_any_flag} #{wrap_flag}"), "1 0 1");
  tmux.Text("stty -g > after.txt");
  tmux.Keys("Enter");
  ASSERT_TRUE(ts::Tmux::WaitFor([&] { return !Read(dir + "/after.txt").empty(); }));
  EXPECT_EQ(Read(dir + "/after.txt"), Read(dir + "/before.txt"));
  tmux.Text("fg");
  tmux.Keys("Enter");
  ExpectPane(tmux, Expected(dir + "/h", "menu"), "after fg");
  tmux.Keys("Down Down Down Down Enter");
  EXPECT_TRUE(ts::Tmux::WaitFor([&] { return !Read(dir + "/status.txt").empty(); }));
  EXPECT_EQ(Read(dir + "/status.txt"), "0");
}

// A terminal with fewer colours gets the nearest of its 256 (terminfo says
// 256, COLORTERM nothing) or its 16 (terminfo says 8).
TEST_F(TerminalTmux, FewerColoursAreTheNearestOfTheTerminals) {
  std::string dir = ts::TempDir("tmux_colours");
  fs::create_directories(dir + "/h");
  fs::create_directories(dir + "/hd");
  Headless(dir + "/h", dir + "/hd");
  struct Case {
    const char* term;
    long indexed;
  };
  for (const Case& c : {Case{"xterm-256color", ts::kIndexed256}, Case{"xterm", ts::kIndexed16}}) {
    SCOPED_TRACE(c.term);
    ts::Screen want = Expected(dir + "/h", "menu");
    int lettering = 0;  // cells whose colours differ on the PC's screen
    for (auto& row : want)
      for (ts::ScreenCell& cell : row) {
        auto fg = static_cast<uint32_t>(cell.fg), bg = static_cast<uint32_t>(cell.bg);
        lettering += fg != bg && cell.ch != " ";
        if (c.indexed == ts::kIndexed256) {
          cell.fg = c.indexed | host::terminal::Nearest256(fg);
          cell.bg = c.indexed | host::terminal::Nearest256(bg);
        } else {
          cell.fg = c.indexed | host::terminal::Foreground16(fg, bg);
          cell.bg = c.indexed | host::terminal::Nearest16(bg);
        }
        // Different colours stay different: INSTALL's background lettering
        // (dark blue on blue) does not vanish.
        if (fg != bg) {
          EXPECT_NE(cell.fg, cell.bg);
        }
      }
    EXPECT_GT(lettering, 100);
    ts::Tmux tmux(std::string("colours") + c.term);
    tmux.Start("env -u COLORTERM TERM=" + std::string(c.term) +
                   " RETROPC_DISPLAY=terminal RETROPC_LPT1=none " +
                   ts::Quoted(std::string(DISK_DIR) + "/INSTALL.EXE") + "; sleep 600",
               80, 25);
    ExpectPane(tmux, want, c.term);
  }
}
