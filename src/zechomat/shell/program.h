// SPDX-License-Identifier: GPL-2.0-or-later
// The program-wide facts every screen may read: where the program lives and
// whether the main loop is to end. Start-up sets them; ResetData clears the flag.
#pragma once

#include <string>

// The module's part of the program's memory.
struct ProgramState {
  std::string ProgramDir;  // ends in a backslash
  bool QuitFlag = false;
};
ProgramState& ProgramModule();
