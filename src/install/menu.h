// SPDX-License-Identifier: GPL-2.0-or-later
// The installer's main program: title screen, menu and contact address.
#pragma once

#include <cstdint>

// The module's part of the program's memory.
struct MenuState {
  bool QuitFlag = false;
  char LastKey = 0;       // the character most recently read from the keyboard
  uint32_t RandSeed = 0;  // the program's random generator's seed
};
MenuState& MenuModule();

void DrawTitleScreen();
void DrawMenu();
// Puts the bar from entry `previous` (0: none) onto entry `selected`.
void MarkMenuEntry(int previous, int selected);
void RunMenu();
void ShowAuthorAddress();

// The program's random generator.
int Random(int range);  // 0 .. range - 1
void Randomize();       // seeds the generator from the clock
