// SPDX-License-Identifier: GPL-2.0-or-later
// Which display the PC takes without RETROPC_DISPLAY: the terminal when
// there is no display and standard input and output are a terminal (over
// SSH), else the window. Each case runs in a child on a pseudo terminal or
// on pipes.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/attach.h"
#include "platform/host.h"

namespace {

// 'T' terminal, 'W' window, 'H' headless, '!' an error: what ReadSettings
// chose in a child with `display` as DISPLAY (nullptr: unset).
char Chosen(bool onTerminal, const char* display, const char* wayland) {
  int fds[2];
  if (pipe(fds) != 0) return '?';
  int master = -1;
  pid_t pid = onTerminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
  if (pid == 0) {
    close(fds[0]);
    if (!onTerminal) {
      int in[2];
      if (pipe(in) == 0) dup2(in[0], 0);
      dup2(fds[1], 1);
    }
    unsetenv("RETROPC_DISPLAY");
    display ? setenv("DISPLAY", display, 1) : unsetenv("DISPLAY");
    wayland ? setenv("WAYLAND_DISPLAY", wayland, 1) : unsetenv("WAYLAND_DISPLAY");
    setenv("RETROPC_LPT1", "none", 1);
    host::Settings s;
    std::string error;
    char c = !host::ReadSettings(std::string(TEST_BIN_DIR) + "/PROG.EXE", s, error) ? '!'
             : s.display == host::Options::Display::kTerminal                      ? 'T'
             : s.display == host::Options::Display::kHeadless                      ? 'H'
                                                                                  : 'W';
    if (write(fds[1], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  char c = '?';
  if (read(fds[0], &c, 1) != 1) c = '?';
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  if (master >= 0) close(master);
  return c;
}

TEST(TerminalDefault, TheTerminalWithoutADisplay) {
  EXPECT_EQ(Chosen(true, nullptr, nullptr), 'T');
  EXPECT_EQ(Chosen(true, ":0", nullptr), 'W');
  EXPECT_EQ(Chosen(true, nullptr, "wayland-0"), 'W');
  EXPECT_EQ(Chosen(false, nullptr, nullptr), 'W');  // no terminal: the window says why it cannot
}

}  // namespace
