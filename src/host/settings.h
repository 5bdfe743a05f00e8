// SPDX-License-Identifier: GPL-2.0-or-later
// The RETROPC_* settings: the machine's configuration, and the host's own
// options (how the PC is shown and fed, and what a run writes).
#pragma once

#include <string>

#include "platform/host.h"

namespace host {

struct Options {
  enum class Display { kWindow, kHeadless, kTerminal };
  // kSpooler: the print spooler's default printer, through printerTarget
  // (lp), once printing asks whether it is there.
  enum class Printer { kFile, kPipe, kSpooler, kNone };
  // The host's clock, or headless time (the day starts at midnight, so that
  // a script runs the same at any hour): the backend's, or a test's choice.
  enum class Clock { kReal, kVirtual };

  Display display = Display::kWindow;
  Clock clock = Clock::kReal;
  int scale = 0;  // 0: the largest whole scale that fits
  Printer printer = Printer::kNone;
  std::string printerTarget;                           // file path or command
  std::string input, trace, state, screen, semantics;  // paths; empty: none
  bool speech = false;                                 // the window speaks the announcements
  // How the terminal shows graphics: pictures where it can (kAuto), or the
  // screen's meaning as text.
  enum class TerminalView { kAuto, kPicture, kText } terminalView = TerminalView::kAuto;
  bool steadyBlink = false;  // blinking characters and the cursor shown steady
};

// Both, as the environment gives them.
struct Settings : pc::Config, Options {};

// Reads the RETROPC_* settings from the environment. On a bad value returns
// false and puts a one-line message into `error`.
bool ReadSettings(const std::string& programHostPath, Settings& settings, std::string& error);

}  // namespace host
