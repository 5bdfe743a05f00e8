// SPDX-License-Identifier: GPL-2.0-or-later
// The emulated PC as its hosts and tests see it: its configuration, its power,
// the small interface it needs from a host (a window, the headless script
// runner, the web page), and the documents it dumps. Programs never include it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/drive.h"
#include "platform/pc.h"
#include "platform/printer.h"
#include "platform/semantics_state.h"

namespace pc {

// The machine as it is built: what a real PC would have in its CMOS and on
// its cards. How a host shows it and feeds it is the host's own business.
struct Config {
  std::array<std::string, 26> drives;  // host directory of A: .. Z:; empty: no such drive
  std::string programHostPath;         // host path of the running program (C: holds it by default)
  int year = 0, month = 0, day = 0;    // 0: the host's date
  long heap = 450000;                  // free heap bytes at start
  bool mouse = true;
  bool graphics = true;
};

// What the PC needs from its host. The PC calls it; the host never calls the
// programs.
class Host {
 public:
  virtual ~Host() = default;
  // Called on every poll of the keyboard or the mouse by the program.
  // `waiting` is true when the keyboard buffer is empty and no button
  // release is unread: the program waits for the user. The host delivers
  // input into the PC here (keyboard::, mouse::), may present a frame, and
  // may sleep briefly while nothing happens.
  virtual void Poll(bool waiting) = 0;
  // The program waits `ms` milliseconds.
  virtual void Delay(uint32_t ms) = 0;
  // Milliseconds since power-on on the PC's clock.
  virtual uint64_t Millis() = 0;
  // The program ended with `exitCode` and the run's outputs are written:
  // the last frame, a terminal dump.
  virtual void ProgramEnded(int /*exitCode*/) {}
  // A short message for the user, shown for a few seconds (a window shows
  // it in its title); hosts without a title ignore it.
  virtual void Notice(const std::string& /*text*/) {}
};

// The host's services a machine is attached to at power-on.
struct Attachments {
  std::array<std::shared_ptr<dos::Drive>, 26> drives;  // A: .. Z:; nullptr: no such drive
  std::shared_ptr<PrintSink> printer;                  // LPT1's far end; nullptr: no printer
  std::function<void(const std::string&)> trace;       // takes each trace line; empty: no trace
  // Takes each announcement of the screen's meaning as a JSON line; empty: none.
  std::function<void(const std::string&)> announcements;
  // The host's date and time of day at power-on, for a PC without
  // RETROPC_DATE; year 0: the clock starts at 1980-01-01 00:00.
  int year = 0, month = 0, day = 0, second = 0;
};

// Builds a new machine from `config` (every device at power-on), attached
// to `attachments`, in place of the one PowerOn built before; it becomes the
// current machine.
void PowerOn(const Config& config, const Attachments& attachments);
const Config& CurrentConfig();  // the current machine's

void SetHost(Host* host);  // nullptr: a quiet built-in host with a virtual clock and no input
Host& CurrentHost();

// Keyboard and mouse polls call this; it asks the host for input.
void PollInput();
// The same for polls of the keyboard (INT 16h): during it KeyboardPoll() is
// true, so that a host can tell a program waiting for a key from one that
// only asks where the pointer is.
void PollKeyboardInput();
bool KeyboardPoll();

// The PC is switched off under a running program (its window closed, its
// script used up): the run unwinds to RunProgram without an exit line, and
// the process is to end with `status`.
[[noreturn]] void SwitchOff(int status);

// How a run ended: what Halt and SwitchOff throw to unwind the program to
// RunProgram. Only the PC throws it and only RunProgram (or a test) catches it.
struct RunEnded {
  int status = 0;             // the exit code, or the status SwitchOff was given
  bool programEnded = false;  // Halt (the program ended), not SwitchOff
};

// Runs `program` on the current machine until it returns, halts or the PC is
// switched off, and says how it ended. Its host then finishes the run: the
// printer's last job, the outputs, the trace.
RunEnded RunProgram(int (*program)());

// Whether the program has ended and with which code (for the machine state).
bool ProgramHasEnded();
int ProgramExitCode();

// The machine state and the text screen as the JSON documents of the
// `state` and `screen` steps (RETROPC_STATE, RETROPC_SCREEN).
std::string StateJson();
std::string ScreenJson();

// The screen's meaning as the `semantics` step writes it: the screen with its
// nodes (role, name, value, rectangle, children), JSON.
std::string SemanticsJson();
// Counts the changes of the described nodes (not of the text screen, which
// the JSON of text mode reads as it stands): a host that shows the tree
// builds it anew only when this moved.
uint64_t SemanticsChangeCount();
// The announcements made since the last call, oldest first (at most the
// newest 256 are kept), and one of them as the JSON line RETROPC_SEMANTICS gets.
std::vector<semantics::Announcement> TakeAnnouncements();
std::string AnnouncementJson(const semantics::Announcement& announcement);

}  // namespace pc
