// SPDX-License-Identifier: GPL-2.0-or-later
// The key codes both programs read from the console (crt::ReadKey): the
// character of a key, Ctrl with a letter giving 1 to 26, and after a 0 the
// scan code of a key that has no character.
#pragma once

#include <cstdint>

enum KeyCharacter : uint8_t {
  kcCtrlD = 4,
  kcCtrlE = 5,
  kcCtrlG = 7,
  kcBackspace = 8,
  kcCtrlK = 11,
  kcCtrlL = 12,
  kcEnter = 13,
  kcCtrlR = 18,
  kcCtrlS = 19,
  kcCtrlU = 21,
  kcEscape = 27,
};

enum KeyScanCode : uint8_t {
  scF10 = 68,
  scHome = 71,
  scUp = 72,
  scPageUp = 73,
  scLeft = 75,
  scRight = 77,
  scEnd = 79,
  scDown = 80,
  scPageDown = 81,
  scIns = 82,
  scDel = 83,
};
