// SPDX-License-Identifier: GPL-2.0-or-later
// Mouse services: a thin layer over the mouse driver (INT 33h). Without a
// driver every operation but MouseReset does nothing and answers "untouched".
#pragma once

// The module's part of the program's memory: whether MouseReset found a driver.
struct MouseState {
  bool MousePresent = false;
};
MouseState& MouseModule();

void MouseReset();
void MouseShow();
void MouseHide();
int MouseButtons();
int MouseX();
int MouseY();
void MouseSetRange(int x1, int y1, int x2, int y2);
bool MouseInRect(int x1, int y1, int x2, int y2);
int MouseReleases(int button);
