// SPDX-License-Identifier: GPL-2.0-or-later
// What the terminal sent, delivered to the PC: keys as the (scan code,
// character) words a PC keyboard gives, the mouse in the driver's coordinates.
#pragma once

#include "host/terminal/input.h"

namespace host::terminal {

// Puts key `e` (kKey or kChar) into the PC's keyboard: named keys as their
// key, held down with Shift, Ctrl or Alt as the terminal said; characters
// as the US key that types them, or CP437's own (ä, ß ...). False for a key
// the PC does not have.
bool DeliverKey(const InputEvent& e);

// Where the terminal's picture lies: the PC's picture starts at the
// terminal's top left, a cell is `cellWidth` x `cellHeight` pixels.
struct MouseGeometry {
  bool pixels = false;  // reports are in pixels (SGR-pixels), else in cells
  int cellWidth = 8, cellHeight = 16;
  bool text = false;     // text mode: a cell is a cell of the PC's 80 x 25
  bool rows200 = false;  // text mode: the driver's range is 200 lines, 8 a row
};

// The PC's pointer position (640 x 480 coordinates) for mouse report `e`:
// pixels as they are, a cell at its centre.
void MousePosition(const InputEvent& e, const MouseGeometry& g, int& x, int& y);

// Button number of the mouse driver for a terminal's button (0 left, 1
// middle, 2 right): 0 left, 1 right, 2 middle; -1 none.
int DriverButton(int terminalButton);

}  // namespace host::terminal
