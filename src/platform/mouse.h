// The mouse driver (INT 33h) and the host side of the mouse.
#pragma once

#include <cstdint>

namespace pc::mouse {

struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// Functions 0 (reset), 1 (show), 2 (hide), 3 (position and buttons),
// 6 (release count of button BX, reset on each query), 7 (x range),
// 8 (y range). The visibility counter starts at -1 after a reset; show raises
// it up to 0, hide lowers it; the pointer shows while it is 0. Without a
// driver (RETROPC_MOUSE=none) reset leaves AX at 0 and nothing else answers.
// Functions 3 and 6 are polls of the mouse.
void Int33(Regs& regs);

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
