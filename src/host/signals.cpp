// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "platform/host.h"

namespace host {
namespace {

volatile std::sig_atomic_t ending = 0;
volatile std::sig_atomic_t suspendAsked = 0, continued = 0, resized = 0;
int wakePipe[2] = {-1, -1};
void (*volatile crashHook)() = nullptr;

void Wake() {
  int saved = errno;
  if (wakePipe[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
  }
  errno = saved;
}

void Note(int sig) {
  switch (sig) {
    case SIGTSTP:
      suspendAsked = 1;
      break;
    case SIGCONT:
      continued = 1;
      break;
    case SIGWINCH:
      resized = 1;
      break;
    default:
      if (!ending) ending = sig;
      break;
  }
  Wake();
}

void OnCrash(int sig) {
  if (void (*hook)() = crashHook) hook();
  // The handler was reset: the signal now does what it always does.
  raise(sig);
}

void Take(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

// The process id, parent and process group of `pid` from /proc; false when
// it cannot be read.
bool ParentAndGroup(pid_t pid, pid_t& parent, pid_t& group, pid_t& session) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  std::FILE* f = std::fopen(path, "re");
  if (!f) return false;
  char buf[1024];
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  // The command's name may hold anything: the fields follow its last ')'.
  char* close = nullptr;
  for (char* p = buf; *p; ++p)
    if (*p == ')') close = p;
  if (!close) return false;
  char state;
  int pp, pg, sid;
  if (std::sscanf(close + 1, " %c %d %d %d", &state, &pp, &pg, &sid) != 4) return false;
  parent = pp;
  group = pg;
  session = sid;
  return true;
}

// Whether a stop of this process group can be undone: some process outside
// the group but in the session (a shell with job control) is the parent of
// one of its members. Only the line of this process's ancestors is looked at.
bool GroupCanBeContinued() {
  pid_t group = getpgrp(), session = getsid(0);
  pid_t pid = getpid();
  for (int depth = 0; depth < 64; ++depth) {
    pid_t parent, g, s;
    if (!ParentAndGroup(pid, parent, g, s) || parent <= 0) return false;
    pid_t pp, pg, ps;
    if (!ParentAndGroup(parent, pp, pg, ps)) return false;
    if (pg != group) return ps == session;
    pid = parent;
  }
  return false;
}

bool Foreground() {
  int fd = ::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // no terminal: nothing to wait for
  bool fg = tcgetpgrp(fd) == getpgrp();
  ::close(fd);
  return fg;
}

}  // namespace

void InstallSignalHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
    Take(SIGPIPE, SIG_IGN, 0);
    IgnoreFileSizeLimit();
    // Not restarted: a blocked write or open returns, and the run ends.
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) Take(sig, Note, 0);
    for (int sig : {SIGTSTP, SIGCONT, SIGWINCH}) Take(sig, Note, SA_RESTART);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
      Take(sig, OnCrash, static_cast<int>(SA_RESETHAND | SA_NODEFER));
  });
}

void IgnoreFileSizeLimit() { Take(SIGXFSZ, SIG_IGN, 0); }

int SignalFd() { return wakePipe[0]; }

void DrainSignalFd() {
  char buf[64];
  while (wakePipe[0] >= 0 && ::read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

int EndingSignal() { return ending; }

int SignalStatus() { return ending ? kSignalStatusBase + ending : 0; }

void SwitchOffOnSignal() {
  if (int status = SignalStatus()) pc::SwitchOff(status);
}

void NoteSignal(int sig) { Note(sig); }

bool TakeSignal(int sig) {
  volatile std::sig_atomic_t* flag = sig == SIGTSTP    ? &suspendAsked
                                     : sig == SIGCONT  ? &continued
                                     : sig == SIGWINCH ? &resized
                                                       : nullptr;
  if (!flag || !*flag) return false;
  *flag = 0;
  return true;
}

bool ProcessCanStop() { return GroupCanBeContinued(); }

void StopProcess() {
  // The rest of the job got the terminal's SIGTSTP itself.
  raise(SIGSTOP);
  // Continued in the background (bg): stopped again until it is in front.
  while (!Foreground() && !ending) raise(SIGTTOU);
  TakeSignal(SIGCONT);
}

void SetCrashHook(void (*hook)()) { crashHook = hook; }

void DieOfSignal(int sig) {
  std::fflush(nullptr);
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  // SIGQUIT's core dump or a signal that does not end (never: only the
  // ending signals come here): the status a shell would report.
  std::_Exit(kSignalStatusBase + sig);
}

void ResetForChild() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
#if defined(__GLIBC__)
  close_range(3, ~0U, 0);
#endif
}

}  // namespace host
