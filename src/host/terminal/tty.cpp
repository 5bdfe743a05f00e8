// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/terminal/tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/signals.h"

namespace host::terminal {
namespace {

// How long the terminal gets to take the bytes that give it back.
constexpr int kWritePatienceMs = 500;

// What the signal handlers need, kept where they can reach it.
int g_in = -1, g_out = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_taken = 0;  // the terminal is ours: Restore has work
// The bytes that take the terminal over and give it back, as far as enabled.
char g_enter[256];
volatile sig_atomic_t g_enterLength = 0;
char g_leave[512];
volatile sig_atomic_t g_leaveLength = 0;
// The terminal for our writes, opened on its own without blocking: a
// terminal that takes nothing (a stalled connection) never holds the run up.
int g_outNb = -1;
// Standard error, when it is the terminal, is held in a file during the run
// (a message would land in the picture) and shown once the terminal is back.
int g_errSaved = -1, g_errHeld = -1;
bool g_mouse = false, g_pixels = false, g_kittyKeyboard = false, g_kittyGraphics = false;
std::string g_title;  // empty: the terminal's own

constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[2J";

uint64_t MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_nsec) / 1000000;
}

// Writes all of `s`, waiting up to `patienceMs` for a terminal that takes
// nothing; without anything a signal handler may not call.
bool RawWrite(const char* s, size_t n, int patienceMs = kWritePatienceMs) {
  int fd = g_outNb >= 0 ? g_outNb : g_out;
  uint64_t deadline = MonotonicMs() + static_cast<uint64_t>(patienceMs);
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0) {
      if (errno != EINTR && errno != EAGAIN) return false;
      uint64_t now = MonotonicMs();
      if (now >= deadline) return false;
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, static_cast<int>(deadline - now));
      continue;
    }
    s += k;
    n -= static_cast<size_t>(k);
  }
  return true;
}

void Build() {
  std::string enter = kEnter;
  std::string leave;
  if (g_mouse) {
    enter += "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
    if (g_pixels) enter += "\x1b[?1016h";
  }
  if (g_kittyKeyboard) {
    enter += "\x1b[>1u";
    leave += "\x1b[<u";
  }
  if (!g_title.empty()) {
    enter += "\x1b[22;0t\x1b]2;" + g_title + "\x1b\\";
    leave += "\x1b[23;0t";
  }
  if (g_kittyGraphics) leave += "\x1b_Ga=d,d=A,q=2\x1b\\";
  if (g_mouse) leave += "\x1b[?1016l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
  leave += "\x1b[0m\x1b[0 q\x1b[?7h\x1b[?1049l\x1b[?25h";
  g_enterLength = 0;
  g_leaveLength = 0;
  std::memcpy(g_enter, enter.data(), std::min(enter.size(), sizeof g_enter));
  std::memcpy(g_leave, leave.data(), std::min(leave.size(), sizeof g_leave));
  g_enterLength = static_cast<sig_atomic_t>(std::min(enter.size(), sizeof g_enter));
  g_leaveLength = static_cast<sig_atomic_t>(std::min(leave.size(), sizeof g_leave));
}

void HoldStderr();

// Takes the terminal (again, after a suspend).
void Take() {
  HoldStderr();
  tcsetattr(g_in, TCSANOW, &g_raw);
  RawWrite(g_enter, static_cast<size_t>(g_enterLength));
  g_taken = 1;
}

// Whether the terminal is ours to set: a process of the background that
// sets it would be stopped by SIGTTOU, or would spoil the shell's modes.
bool Foreground() { return g_in >= 0 && tcgetpgrp(g_in) == getpgrp(); }

// Standard error back to the terminal, with what was held meanwhile.
void ReleaseStderr() {
  if (g_errSaved < 0) return;
  dup2(g_errSaved, 2);
  char buf[1024];
  if (lseek(g_errHeld, 0, SEEK_SET) == 0)
    for (ssize_t n; (n = read(g_errHeld, buf, sizeof buf)) > 0;)
      for (ssize_t at = 0; at < n;) {
        ssize_t k = write(2, buf + at, static_cast<size_t>(n - at));
        if (k <= 0 && errno != EINTR) break;
        if (k > 0) at += k;
      }
  ftruncate(g_errHeld, 0);
}

void HoldStderr() {
  if (g_errSaved < 0) {
    if (!isatty(2)) return;
    g_errSaved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    g_errHeld = memfd_create("stderr", MFD_CLOEXEC);
    if (g_errSaved < 0 || g_errHeld < 0) {
      if (g_errSaved >= 0) close(g_errSaved);
      if (g_errHeld >= 0) close(g_errHeld);
      g_errSaved = g_errHeld = -1;
      return;
    }
  }
  dup2(g_errHeld, 2);
}

}  // namespace

std::string CapabilityQueries() {
  return "\x1b[?u"                                     // kitty keyboard flags
         "\x1b[5n"                                     // device status
         "\x1b[16t"                                    // the cell's size in pixels
         "\x1b[?1016$p"                                // SGR-pixels mouse reports
         "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics
         "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m"     // an RGB colour read back
         "\x1b[c";                                     // device attributes
}

void NoteReply(const InputEvent& r, Capabilities& caps) {
  if (r.kind != InputEvent::kReply) return;
  if (r.introducer == '[') {
    auto p = [&](size_t k) { return k < r.params.size() ? r.params[k] : -1; };
    if (r.marker == '?' && r.final == 'c' && r.intermediates.empty()) {
      for (size_t k = 1; k < r.params.size(); ++k)
        if (r.params[k] == 4) caps.sixel = true;
      caps.answered = true;
    } else if (r.marker == 0 && r.final == 't' && p(0) == 6 && p(1) > 0 && p(2) > 0) {
      caps.cellHeight = p(1);
      caps.cellWidth = p(2);
    } else if (r.marker == '?' && r.final == 'y' && r.intermediates == "$" && p(0) == 1016) {
      caps.sgrPixels = p(1) == 1 || p(1) == 2;
    } else if (r.marker == 0 && r.final == 'n' && p(0) == 0) {
      caps.statusReports = true;
    } else if (r.marker == '?' && r.final == 'u') {
      caps.kittyKeyboard = true;
    }
  } else if (r.introducer == 'P' && r.text.rfind("1$r", 0) == 0) {
    // True colour, which COLORTERM does not bring over SSH: the RGB comes
    // back as set, with either separator (38;2;1;2;3 or 38:2::1:2:3).
    for (const char* rgb : {"38;2;1;2;3", "38:2:1:2:3", "38:2::1:2:3"})
      if (r.text.find(rgb) != std::string::npos) caps.trueColour = true;
  } else if (r.introducer == '_' && r.text.rfind("Gi=31;", 0) == 0) {
    caps.kitty = r.text.compare(6, 2, "OK") == 0;
  }
}

ColourDepth DepthFor(const char* colorterm, int colours, bool rgb) {
  if (colorterm &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::kTrue;
  if (rgb || colours >= (1 << 24)) return ColourDepth::kTrue;
  if (colours >= 256) return ColourDepth::k256;
  return ColourDepth::k16;
}

ColourDepth DetectDepth() {
  int colours = -1;
  bool rgb = false;
  int err = 0;
  if (setupterm(nullptr, g_out >= 0 ? g_out : 1, &err) == 0) {
    colours = tigetnum(const_cast<char*>("colors"));
    rgb = tigetflag(const_cast<char*>("RGB")) > 0 || tigetflag(const_cast<char*>("Tc")) > 0;
    del_curterm(cur_term);
  }
  return DepthFor(std::getenv("COLORTERM"), colours, rgb);
}

Size CurrentSize(int fd) {
  Size s;
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) == 0) {
    s.cols = w.ws_col;
    s.rows = w.ws_row;
    s.xpixels = w.ws_xpixel;
    s.ypixels = w.ws_ypixel;
  }
  return s;
}

bool Open(int in, int out, std::string& error) {
  if (!isatty(in) || !isatty(out)) {
    error = "cannot use the terminal: standard input and output are not a terminal";
    return false;
  }
  if (tcgetattr(in, &g_saved) != 0) {
    error = std::string("cannot use the terminal: ") + std::strerror(errno);
    return false;
  }
  g_in = in;
  g_out = out;
  g_raw = g_saved;
  g_raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
  g_raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  g_raw.c_cflag |= CS8;
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  if (g_outNb < 0) {
    char name[256];
    if (ttyname_r(out, name, sizeof name) == 0)
      g_outNb = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  }
  Build();
  Take();
  host::SetCrashHook(Restore);
  return true;
}

int OutputFd() { return g_outNb >= 0 ? g_outNb : g_out; }

void Resume() {
  if (!g_taken && Foreground()) Take();
}

bool TtySignal(const InputEvent& e, int& sig) {
  if (g_in < 0 || !(g_saved.c_lflag & ISIG) || e.alt || e.shift) return false;
  char32_t c = 0;
  if (e.kind == InputEvent::kKey && e.key.size() == 6 && e.key.compare(0, 5, "Ctrl-") == 0)
    c = static_cast<char32_t>(e.key[5]);
  else if (e.kind == InputEvent::kChar && e.ctrl && e.ch >= 0x40 && e.ch < 0x80)
    c = e.ch;
  if (c == 0) return false;
  cc_t code = static_cast<cc_t>(c & 0x1F);
  if (code == g_saved.c_cc[VINTR])
    sig = SIGINT;
  else if (code == g_saved.c_cc[VQUIT])
    sig = SIGQUIT;
  else if (code == g_saved.c_cc[VSUSP])
    sig = SIGTSTP;
  else
    return false;
  return true;
}

void EnableMouse(bool pixels) {
  g_mouse = true;
  g_pixels = pixels;
  Build();
  std::string on = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
  if (pixels) on += "\x1b[?1016h";
  RawWrite(on.data(), on.size());
}

void EnableKittyKeyboard() {
  g_kittyKeyboard = true;
  Build();
  RawWrite("\x1b[>1u", 5);
}

void UsedKittyGraphics() {
  if (g_kittyGraphics) return;
  g_kittyGraphics = true;
  Build();
}

void SetTitle(const std::string& title) {
  std::string clean;
  for (char c : title)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;
  if (clean.size() > 64) clean.resize(64);
  bool wasSet = !g_title.empty();
  g_title = clean;
  Build();
  if (!g_taken) return;
  std::string now = (wasSet ? "" : "\x1b[22;0t") + std::string("\x1b]2;") + g_title + "\x1b\\";
  RawWrite(now.data(), now.size());
}

void Restore() {
  if (!g_taken) return;
  g_taken = 0;
  RawWrite(g_leave, static_cast<size_t>(g_leaveLength));
  // A shell that already took the terminal back (the program was stopped a
  // moment later) keeps the modes it set.
  if (Foreground()) tcsetattr(g_in, TCSADRAIN, &g_saved);
  ReleaseStderr();
}

bool WriteAll(const std::string& bytes) { return RawWrite(bytes.data(), bytes.size()); }

}  // namespace host::terminal
