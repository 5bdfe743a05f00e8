// SPDX-License-Identifier: GPL-2.0-or-later
// The mouse driver (INT 33h), as a program calls it. The host side is
// mouse_host.h.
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

}  // namespace pc::mouse
