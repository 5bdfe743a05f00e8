// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/mouse.h"

#include "platform/mouse.h"
#include "platform/pc.h"

MouseState& MouseModule() { return pc::ProgramMemory<MouseState>(); }

namespace {

pc::mouse::Regs Call(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  pc::mouse::Regs regs;
  regs.ax = function;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  pc::mouse::Int33(regs);
  return regs;
}

}  // namespace

void MouseReset() { MouseModule().MousePresent = Call(0).ax != 0; }

void MouseShow() {
  if (MouseModule().MousePresent) Call(1);
}

void MouseHide() {
  if (MouseModule().MousePresent) Call(2);
}

int MouseButtons() { return MouseModule().MousePresent ? Call(3).bx & 0xFF : 0; }

int MouseX() { return MouseModule().MousePresent ? Call(3).cx : 0; }

int MouseY() { return MouseModule().MousePresent ? Call(3).dx : 0; }

void MouseSetRange(int x1, int y1, int x2, int y2) {
  if (!MouseModule().MousePresent) return;
  Call(7, 0, static_cast<uint16_t>(x1), static_cast<uint16_t>(x2));
  Call(8, 0, static_cast<uint16_t>(y1), static_cast<uint16_t>(y2));
}

bool MouseInRect(int x1, int y1, int x2, int y2) {
  if (!MouseModule().MousePresent) return false;
  pc::mouse::Regs r = Call(3);
  // Unsigned 16-bit, as the driver's coordinates are.
  return static_cast<uint16_t>(x1) <= r.cx && r.cx <= static_cast<uint16_t>(x2) &&
         static_cast<uint16_t>(y1) <= r.dx && r.dx <= static_cast<uint16_t>(y2);
}

int MouseReleases(int button) {
  return MouseModule().MousePresent ? Call(6, static_cast<uint16_t>(button)).bx & 0xFF : 0;
}
