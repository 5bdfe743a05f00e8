// SPDX-License-Identifier: GPL-2.0-or-later
// The host's one set of signal handlers. The handlers only note what came
// and make a descriptor readable (a self-pipe); the runtime waits on it and
// acts at its next look:
// - SIGHUP (the terminal or session went), SIGINT, SIGTERM and SIGQUIT
//   switch the PC off as the window's close box does: the DOS call under way
//   completes, the files the program left open are closed as DOS closes them
//   at a program's end, the outputs are written, the medium is given back,
//   and the process then dies of that signal (a shell loop over the program
//   stops on Ctrl-C). Waits and slow calls are not restarted: a write or an
//   open that blocks returns, and the run ends.
// - SIGTSTP (Ctrl-Z) suspends: the medium gives the terminal back, the
//   process stops with its process group, and on SIGCONT the medium takes
//   it again and draws everything anew. A process group nobody can continue
//   (started by `xterm -e`, `ssh -t host cmd`: no job control) is not
//   stopped, as the terminal itself would not stop it.
// - SIGWINCH and SIGCONT are noted for the medium.
// - A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) runs the crash hook
//   (the terminal's restore) and then does what it always does.
// SIGPIPE never ends the process: a write to a reader that has gone fails
// (EPIPE) and is the printer's error. Only SIGKILL still cuts a run short,
// and then the drives' old files stay whole.
#pragma once

namespace host {

// The status a process switched off by signal `n` ends with when it cannot
// die of the signal itself: 128 + n, as a shell reports it.
constexpr int kSignalStatusBase = 128;

// Installs the handlers, once per process.
void InstallSignalHandlers();
// Only this of them, for a machine powered on without a host's run (tests,
// tools): a host file-size limit acts as a full disk instead of ending the
// process.
void IgnoreFileSizeLimit();

// Readable once a signal was noted; DrainSignalFd() empties it. -1 before
// InstallSignalHandlers.
int SignalFd();
void DrainSignalFd();

// The signal that is to end the run (SIGINT, SIGTERM, SIGHUP, SIGQUIT);
// 0: none arrived.
int EndingSignal();
// 0 while no ending signal has arrived; else the status to switch off with.
int SignalStatus();
// For polls and delays: switches the PC off (pc::SwitchOff) with
// SignalStatus() once an ending signal has arrived.
void SwitchOffOnSignal();

// Notes `sig` as if it had arrived (the terminal's Ctrl-C in the kitty
// keyboard protocol, a terminal that went away).
void NoteSignal(int sig);

// Whether SIGTSTP, SIGCONT or SIGWINCH came since the last call for it.
bool TakeSignal(int sig);

// Whether a stop of this process can be undone: a shell with job control
// started its job. Not for `xterm -e`, `ssh -t host cmd`: nothing would
// continue it, and the terminal itself does not stop such a process.
bool ProcessCanStop();
// Stops the process as a Ctrl-Z stops a job; returns after SIGCONT, once it
// is in the foreground again.
void StopProcess();

// Run on a crash before the signal's own action; must be safe in a signal
// handler. nullptr: none.
void SetCrashHook(void (*hook)());

// Ends the process by `sig`'s own default action (a death by signal); only
// when that cannot be, with kSignalStatusBase + sig.
[[noreturn]] void DieOfSignal(int sig);

// For a child between fork and exec: every signal at its default, an empty
// mask, nothing open beyond descriptors 0, 1 and 2. Safe after fork.
void ResetForChild();

}  // namespace host
