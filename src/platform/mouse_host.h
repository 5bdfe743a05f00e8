// SPDX-License-Identifier: GPL-2.0-or-later
// The host side of the mouse: the pointer and the buttons the host delivers,
// and what the display and the state dump read of the driver.
#pragma once

#include "platform/mouse.h"

namespace pc::mouse {

// Host side: the pointer moves to (x, y) in 640 x 480 coordinates (kept
// inside the range), a button (0 left, 1 right, 2 middle) goes down or up.
void HostMove(int x, int y);
void HostButton(int button, bool down);

bool Installed();       // a driver is present (RETROPC_MOUSE is not none)
bool DriverActive();    // reset has been called
bool PointerVisible();  // counter at 0
int X();
int Y();
void Range(int& x1, int& y1, int& x2, int& y2);
bool ReleasesUnread();  // some release has not yet been queried

}  // namespace pc::mouse
