// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal on the host's one runtime, on a pseudo terminal of the test's
// own: signals end the run at once whatever blocks (a printer that takes
// nothing, a terminal that takes nothing), the run then dies of the signal,
// the terminal's own Ctrl-C and Ctrl-Z keys of the kitty keyboard protocol
// act as the terminal's signals would, a Ctrl-Z that nothing could undo
// stops nothing, and a slow link shows the newest picture, not a backlog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/headless.h"
#include "terminal/fake_terminal.h"

namespace {

namespace ts = testing_support;
using Clock = std::chrono::steady_clock;

const std::string kInstall = std::string(DISK_DIR) + "/INSTALL.EXE";
const std::string kZechomat = std::string(DISK_DIR) + "/ZECHOMAT.EXE";

bool Shows(const ts::FakeTerminal& term, const std::string& text, size_t from = 0) {
  return term.Output().find(text, from) != std::string::npos;
}

// The process's state letter in /proc (R, S, T for stopped ...).
char State(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}

TEST(TerminalRuntime, CtrlCEndsAtOnceWhileThePrinterTakesNothing) {
  std::string dir = ts::TempDir("term_fifo");
  std::string fifo = dir + "/lpt1";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A reader that is there and takes nothing, with a pipe of one page: a
  // write waits for room for all of it, so the pipe fills up to a line.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  int capacity = fcntl(reader, F_SETPIPE_SZ, 4096);
  ts::FakeTerminal term(
      kInstall, {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=file:" + fifo, "TERM=xterm-256color"},
      {});
  ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "PROGRAMM"); }));
  term.Pump(300);
  // The documentation to the printer.
  for (const char* key : {"\x1b[B", "\x1b[B", "\r"}) {
    term.Send(key);
    term.Pump(100);
  }
  int waiting = 0;
  ASSERT_TRUE(term.WaitFor([&] {
    return ioctl(reader, FIONREAD, &waiting) == 0 && waiting > capacity - 512;
  })) << "the printer's pipe never filled";
  term.Send("\x03");
  // Well before the printer's patience of 5 s.
  EXPECT_EQ(term.Wait(2.5), 128 + SIGINT);
  EXPECT_TRUE(term.Signalled());
  EXPECT_FALSE(Shows(term, "has taken nothing"))
      << term.Output().substr(term.Output().size() - 300);
  close(reader);
}

TEST(TerminalRuntime, SignalsEndTheRunWhenTheTerminalTakesNothing) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ts::FakeTerminal term(kZechomat, {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, {});
    ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "\x1bP"); }));
    term.Pump(300);
    // Whole pictures again and again, which nobody reads.
    for (int i = 0; i < 6; ++i) {
      term.Resize(100 + i % 2, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(term.Pid(), sig);
    EXPECT_EQ(term.WaitWithoutReading(5), 128 + sig);
  }
}

TEST(TerminalRuntime, KittyKeyboardCtrlCEndsTheRunAsTheTerminalsSignal) {
  ts::FakeTerminalOptions o;
  o.kittyKeyboard = true;
  ts::FakeTerminal term(kInstall, {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, o);
  ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "PROGRAMM") && Shows(term, "\x1b[>1u"); }));
  term.Send("\x1b[99;5u");  // Ctrl-C, as kitty and foot send it
  EXPECT_EQ(term.Wait(5), 128 + SIGINT);
  EXPECT_TRUE(term.Signalled());
  EXPECT_TRUE(Shows(term, "\x1b[<u"));  // the terminal's keyboard given back
}

// A Ctrl-Z in a process group that nothing could continue (the program is
// the terminal's session leader, as under `xterm -e` or `ssh -t host cmd`)
// leaves the terminal as it is and the program running, as the terminal
// itself stops nothing there.
TEST(TerminalRuntime, CtrlZWithoutJobControlStopsNothing) {
  for (const char* ctrlZ : {"\x1a", "\x1b[122;5u"}) {
    SCOPED_TRACE(ctrlZ[0] == 0x1a ? "the terminal's" : "kitty's");
    ts::FakeTerminalOptions o;
    o.kittyKeyboard = ctrlZ[0] != 0x1a;
    ts::FakeTerminal term(kInstall, {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, o);
    ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "PROGRAMM"); }));
    term.Pump(200);
    size_t from = term.Output().size();
    term.Send(ctrlZ);
    term.Pump(300);
    // The menu still answers: Down moves the bar.
    size_t before = term.Output().size();
    term.Send("\x1b[B");
    EXPECT_TRUE(term.WaitFor([&] { return term.Output().size() > before; }, 5));
    EXPECT_FALSE(Shows(term, "\x1b[?1049l", from)) << "the terminal was given back";
    EXPECT_NE(State(term.Pid()), 'T');
    kill(term.Pid(), SIGTERM);
    EXPECT_EQ(term.Wait(), 128 + SIGTERM);
  }
}

// Under a shell with job control the kitty keyboard's Ctrl-Z stops the
// program as the terminal's own Ctrl-Z would, the terminal given back first.
TEST(TerminalRuntime, KittyKeyboardCtrlZStopsTheJob) {
  std::string dir = ts::TempDir("term_kitty_stop");
  std::string script = dir + "/job.sh";
  {
    std::ofstream out(script);
    out << "#!/bin/bash\nset -m\nRETROPC_DISPLAY=terminal RETROPC_LPT1=none "
        << ts::Quoted(kInstall) << " &\necho $! > " << ts::Quoted(dir + "/pid")
        << "\nfg >/dev/null\nsleep 600\n";
  }
  chmod(script.c_str(), 0755);
  ts::FakeTerminalOptions o;
  o.kittyKeyboard = true;
  ts::FakeTerminal term(script, {}, o);
  ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "PROGRAMM") && Shows(term, "\x1b[>1u"); }));
  pid_t program = std::stoi(ts::ReadFile(dir + "/pid"));
  size_t from = term.Output().size();
  term.Send("\x1b[122;5u");
  EXPECT_TRUE(term.WaitFor([&] { return State(program) == 'T'; }, 10));
  EXPECT_TRUE(Shows(term, "\x1b[?1049l", from));
  kill(program, SIGKILL);
}

// RETROPC_SPEECH=1 speaks in the terminal too (over SSH, where a blind user
// most needs it): the announcements go to spd-say as in the window.
TEST(TerminalRuntime, SpeechSpeaksInTheTerminal) {
  std::string dir = ts::TempDir("term_speech");
  std::string said = dir + "/said.txt";
  {
    std::ofstream out(dir + "/spd-say");
    out << "#!/bin/sh\nline=\nfor a in \"$@\"; do line=\"$line[$a]\"; done\nprintf '%s\\n' "
           "\"$line\" >> "
        << ts::Quoted(said) << "\n";
  }
  chmod((dir + "/spd-say").c_str(), 0755);
  const char* path = std::getenv("PATH");
  ts::FakeTerminal term(kZechomat,
                        {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none", "RETROPC_SPEECH=1",
                         "PATH=" + dir + ":" + (path ? path : "/usr/bin:/bin")},
                        {});
  ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "\x1bP"); }));
  term.Send("\x0c");  // Ctrl-L: the file list, a dialog that is announced
  EXPECT_TRUE(term.WaitFor([&] {
    return ts::ReadFile(said).find("[--application-name][ZECHOMAT]") != std::string::npos;
  })) << ts::ReadFile(said);
  kill(term.Pid(), SIGTERM);
  EXPECT_EQ(term.Wait(), 128 + SIGTERM);
}

// Over a link of 16 KiB/s a pointer swept for 2 s leaves no backlog: the
// picture is complete within 1 s of the sweep's end.
TEST(TerminalRuntime, ASlowLinkShowsTheNewestPictureWithoutBacklog) {
  ts::FakeTerminalOptions o;
  o.statusReports = true;
  ts::FakeTerminal term(kZechomat, {"RETROPC_DISPLAY=terminal", "RETROPC_LPT1=none"}, o);
  ASSERT_TRUE(term.WaitFor([&] { return Shows(term, "\x1bP"); }));
  term.Pump(500);
  term.Throttle(16 * 1024);
  // The pointer's tip goes from cell (10, 10) to (70, 25) and back.
  auto sweepEnd = Clock::now() + std::chrono::seconds(2);
  int col = 10, row = 10, step = 1;
  while (Clock::now() < sweepEnd) {
    term.Move(col, row);
    col += step;
    row = 10 + (col - 10) / 4;
    if (col == 70 || col == 10) step = -step;
    term.Pump(5);
  }
  term.Move(40, 20);
  sweepEnd = Clock::now();
  // Read until the program sends nothing for a while.
  for (;;) {
    size_t before = term.Output().size();
    term.Pump(1500);
    if (term.Output().size() == before) break;
  }
  auto late = std::chrono::duration_cast<std::chrono::milliseconds>(term.LastByte() - sweepEnd);
  RecordProperty("last_frame_after_sweep_ms", static_cast<int>(late.count()));
  EXPECT_LT(late.count(), 1000) << "the last frame came " << late.count() << " ms after the sweep";
  // The pointer is where the sweep left it: its white inside below the tip.
  uint32_t inside = term.Canvas().At(39 * 8 + 4 + 1, 19 * 16 + 8 + 3) & 0xFFFFFF;
  EXPECT_EQ(inside, 0xFFFFFFu);
  kill(term.Pid(), SIGTERM);
  term.Throttle(0);
  EXPECT_EQ(term.Wait(), 128 + SIGTERM);
}

}  // namespace
